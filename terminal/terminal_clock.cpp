/*
 * Forwards the terminal's tick and sleep to the platform layer through one stateless object shared
 * by every caller of RealClock.
 */
#include "terminal/terminal_clock.h"

#include "platform/clock.h"

namespace quillon {

namespace {
class RealTerminalClock : public ITerminalClock {
public:
    uint32_t TickMs() override { return plat::TickMs(); }
    void SleepMs(int ms) override { plat::SleepMs(ms); }
};
}  // namespace

ITerminalClock& RealClock() {
    static RealTerminalClock clock;
    return clock;
}

}  // namespace quillon
