/*
 * Gives the link its time and its waits: one clock passes milliseconds straight to the platform,
 * the other counts steady microseconds since its construction and scales them by its factor.
 * Readings grow and waits shrink by the same factor, so time-outs keep their proportions.
 */
#include "link/link_clock.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"

uint32_t CRealLinkClock::Now() { return plat::TickMs(); }
void CRealLinkClock::Sleep(int ms) { plat::SleepMs(ms); }
void CRealLinkClock::WaitForData(int ms, const std::function<void(int64_t)>& waitUs) {
    waitUs(static_cast<int64_t>(ms) * 1000);
}

static uint64_t SteadyUs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

CScaledLinkClock::CScaledLinkClock(int factor) : factor_(factor < 1 ? 1 : factor), startUs_(SteadyUs()) {}
uint32_t CScaledLinkClock::Now() {
    return static_cast<uint32_t>((SteadyUs() - startUs_) * static_cast<uint64_t>(factor_) / 1000);
}
void CScaledLinkClock::Sleep(int ms) {
    // Multiplying before dividing keeps waits below a millisecond: 1 ms at factor 20 sleeps 50
    // microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms) * 1000 / factor_));
}
void CScaledLinkClock::WaitForData(int ms, const std::function<void(int64_t)>& waitUs) {
    waitUs(static_cast<int64_t>(ms) * 1000 / factor_);
}

ILinkClock& RealLinkClock() {
    static CRealLinkClock clock;
    return clock;
}
