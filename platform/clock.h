#pragma once
// Time services: the 32-bit millisecond clock, sleeping and local calendar time.
#include <cstdint>
#include <ctime>
#include <string>

namespace plat {

// Milliseconds of a steady clock, kept in 32 bits: it wraps after about 49.7 days,
// so two readings are only ever compared through TickDiff.
uint32_t TickMs();

// a - b as a signed 32-bit number; stays right across the wrap of the clock.
inline int32_t TickDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// True when reading a is later than reading b.
inline bool TickAfter(uint32_t a, uint32_t b) { return TickDiff(a, b) > 0; }

void SleepMs(int ms);

// The current calendar time, as time() gives it, unless a test has fixed it.
std::time_t CalendarNow();
// Fixes what CalendarNow gives, for texts that show the time; -1: the system's time again.
void FixCalendarTime(std::time_t t);

// strftime() of a local calendar time; when t is -1, of CalendarNow().
std::string FormatLocalTime(const char* format, std::time_t t = static_cast<std::time_t>(-1));

}  // namespace plat
