/*
 * Tests the platform's tick counter, sleep, local time formatting and random bytes against the
 * real system. Tick values are 32-bit milliseconds that wrap, so they are compared through
 * TickDiff and not directly. Some tests change state of the whole process, the SIGALRM handler and
 * the TZ variable, and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <vector>

#include "platform/clock.h"
#include "platform/random.h"

namespace {

// The difference is taken modulo 2^32 and read as signed: 5 - 0xFFFFFFFB gives 10. Equal ticks are
// not after each other.
TEST(Clock, TickDiffIsSignedAcrossTheWrap) {
    struct Case {
        uint32_t a, b;
        int32_t diff;
    };
    const Case cases[] = {
        {5u, 0xFFFFFFFBu, 10},          // a just after the wrap
        {0xFFFFFFFBu, 5u, -10},
        {0u, 0xFFFFFFFFu, 1},
        {0x80000000u, 0x7FFFFFFFu, 1},  // half-way round is not a wrap
        {1000u, 1000u, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::TickDiff(c.a, c.b), c.diff) << c.a << " - " << c.b;
        EXPECT_EQ(plat::TickAfter(c.a, c.b), c.diff > 0) << c.a << " after " << c.b;
    }
}

TEST(Clock, TickMsIsTheMonotonicClockInMilliseconds) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The product is formed in 64 bits and then cut to 32, so the expected value wraps just as the
    // tick does. It is read before TickMs, so the difference cannot be negative.
    const uint32_t expected = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
    const int32_t d = plat::TickDiff(plat::TickMs(), expected);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 50);
}

// Does nothing, but must be installed: the default action of SIGALRM ends the process.
void OnAlarm(int) {}

TEST(Clock, SleepMsSleepsOnAfterASignal) {
    struct sigaction sa{}, old{};
    sa.sa_handler = OnAlarm;   // no SA_RESTART: nanosleep is cut short with EINTR
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
    itimerval tv{};
    // A single alarm after 5 ms, well inside the 40 ms sleep. A sleep that gave up at the signal
    // would measure about 5 ms.
    tv.it_value.tv_usec = 5000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &tv, nullptr), 0);

    const uint32_t start = plat::TickMs();
    plat::SleepMs(40);
    const int32_t slept = plat::TickDiff(plat::TickMs(), start);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_GE(slept, 39);
}

// Fixes the time zone so that expected texts do not depend on the machine.
class LocalTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // An unset TZ means the system's zone while an empty one means UTC, so the two must be
        // restored differently. The text is copied because setenv may invalidate the pointer from
        // getenv.
        hadTz_ = tz != nullptr;
        if (tz) oldTz_ = tz;
        setenv("TZ", "XYZ-2", 1);   // two hours east of UTC, no daylight saving
        tzset();
    }
    void TearDown() override {
        if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(LocalTime, FormatsAFixedTimeInTheLocalZone) {
    const std::time_t t = 1700000000;   // 2023-11-14 22:13:20 UTC
    // Two hours on is 00:13:20 the next day, which the 12-hour clock shows as 12 AM.
    EXPECT_EQ(plat::FormatLocalTime("%Y/%m/%d  %I:%M:%S %p", t), "2023/11/15  12:13:20 AM");
    EXPECT_EQ(plat::FormatLocalTime("%Y%m%d-%H%M%S", t), "20231115-001320");
    // strftime returns 0 for an empty result as well as for a buffer too small, so an empty format
    // needs its own check.
    EXPECT_EQ(plat::FormatLocalTime("", t), "");

    std::string longFormat, longResult;
    // The result is 800 characters, twice as long as its format.
    for (int i = 0; i < 200; ++i) {
        longFormat += "%Y";
        longResult += "2023";
    }
    EXPECT_EQ(plat::FormatLocalTime(longFormat.c_str(), t), longResult);
}

TEST_F(LocalTime, MinusOneMeansNow) {
    const long long now = static_cast<long long>(std::time(nullptr));
    // %s gives seconds since the epoch, which no time zone shifts.
    const long long formatted = std::stoll(plat::FormatLocalTime("%s"));
    EXPECT_GE(formatted, now);
    EXPECT_LE(formatted, now + 2);
}

TEST(Random, FillsLargeBuffersWithFreshBytes) {
    // Above 256 bytes getrandom() may return part of a request.
    std::vector<uint8_t> a(100000, 0), b(100000, 0);
    ASSERT_TRUE(plat::SecureRandom(a.data(), a.size()));
    ASSERT_TRUE(plat::SecureRandom(b.data(), b.size()));
    EXPECT_NE(a, b);
    // The tail is filled as well: 4096 zero bytes at the end would be a short fill.
    EXPECT_NE(std::vector<uint8_t>(a.end() - 4096, a.end()), std::vector<uint8_t>(4096, 0));
    // A request for zero bytes counts as success.
    EXPECT_TRUE(plat::SecureRandom(a.data(), 0));
}

}  // namespace
