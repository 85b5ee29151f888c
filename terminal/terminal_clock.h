#pragma once
// The clock of the terminal: the 32-bit millisecond tick of the script's receive time-out and
// the 10 ms sleeps of WAIT. Tests put in a clock of their own.
#include <cstdint>

namespace quillon {

class ITerminalClock {
public:
    virtual ~ITerminalClock() = default;
    virtual uint32_t TickMs() = 0;    // any thread
    virtual void SleepMs(int ms) = 0; // any thread
};

// plat::TickMs and plat::SleepMs.
ITerminalClock& RealClock();

}  // namespace quillon
