/*
 * Breaks a UTC time into seven calendar bytes; on failure the stamp is left untouched.
 */
#include "link/time_stamp.h"

bool StampFromUtc(std::time_t utc, uint8_t stamp[7]) {
    struct tm t {};
    if (gmtime_r(&utc, &t) == nullptr) return false;
    const int year = t.tm_year + 1900;
    // The century must fit one byte: 25599 / 100 is 255. Year 2024 is stored as 24, then 20.
    if (year < 0 || year > 25599) return false;
    stamp[0] = static_cast<uint8_t>(t.tm_sec);
    stamp[1] = static_cast<uint8_t>(t.tm_min);
    stamp[2] = static_cast<uint8_t>(t.tm_hour);
    stamp[3] = static_cast<uint8_t>(t.tm_mday);
    stamp[4] = static_cast<uint8_t>(t.tm_mon + 1);
    stamp[5] = static_cast<uint8_t>(year % 100);
    stamp[6] = static_cast<uint8_t>(year / 100);
    return true;
}
