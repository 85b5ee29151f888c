#pragma once
// The projector's seven-byte time stamp: second, minute, hour, day, month (1-12), year within
// the century and century, in UTC.
#include <cstdint>
#include <ctime>

// Seconds since the epoch as that stamp; false for a year it cannot carry.
bool StampFromUtc(std::time_t utc, uint8_t stamp[7]);
