#pragma once
// Built-in answers: the projector's sixteen timers (commands_timers.cpp).
#include <array>
#include <cstdint>

#include "simulator/command_family.h"

namespace sim {

constexpr uint8_t kCmd2Timers = 0x63;  // CMD2_TIMERS

struct TimersState {
    // CMD2_TIMERS, per timer 0 to 15: the state byte the query answers (0 off, 1 on; a test may
    // store another value to make the reply invalid) and the count.
    std::array<uint8_t, 16> timerStates = {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::array<uint32_t, 16> timerCounts = {52341, 1800, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4000000000u};
    // Data bytes of a query's reply (5: the state and the whole count).
    int timerReplyBytes = 5;
};

class TimersCommands final : public CommandFamily {
public:
    using State = TimersState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
