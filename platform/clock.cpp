#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <vector>

namespace plat {

uint32_t TickMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void SleepMs(int ms) {
    if (ms <= 0) return;
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // A signal cuts nanosleep short; the remainder it reports is slept as well.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

namespace {
std::atomic<long long> g_fixedTime{-1};
}

std::time_t CalendarNow() {
    const long long fixed = g_fixedTime.load(std::memory_order_relaxed);
    return fixed != -1 ? static_cast<std::time_t>(fixed) : std::time(nullptr);
}

void FixCalendarTime(std::time_t t) { g_fixedTime.store(static_cast<long long>(t), std::memory_order_relaxed); }

std::string FormatLocalTime(const char* format, std::time_t t) {
    if (format == nullptr || *format == '\0') return std::string();
    if (t == static_cast<std::time_t>(-1)) t = CalendarNow();
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return std::string();
    // strftime() returns 0 both for "too small" and for an empty result; a trailing blank
    // in the format makes a real result never empty.
    std::string fmt(format);
    fmt += ' ';
    std::vector<char> buf(64 + fmt.size() * 4);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::size_t n = std::strftime(buf.data(), buf.size(), fmt.c_str(), &local);
        if (n > 0) return std::string(buf.data(), n - 1);
        buf.resize(buf.size() * 4);
    }
    return std::string();
}

}  // namespace plat
