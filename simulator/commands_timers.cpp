// Built-in answers: the timers. A query with Cmd3 = timer answers its state and count; a set
// switches it off (0), on (1) or resets its count (2); another timer or value is refused.
#include "simulator/commands.h"
#include "simulator/commands_timers.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

void TimersCommands::Install() {
    SetHandler(kCmd2Timers, QueryAndSet(
                                [this](const Frame& rq) -> std::optional<Frame> {
                                    if (rq.cmd3 > 15) return std::nullopt;
                                    return WithState([&](Config& c) {
                                        std::vector<uint8_t> data = {c.timerStates[rq.cmd3]};
                                        AppendLe32(&data, c.timerCounts[rq.cmd3]);
                                        data.resize(static_cast<size_t>(std::clamp(c.timerReplyBytes, 0, 5)));
                                        return QueryReply(rq, rq.cmd3, data);
                                    });
                                },
                                [this](const Frame& rq) -> std::optional<uint8_t> {
                                    if (rq.cmd3 > 15 || rq.data.size() != 1 || rq.data[0] > 2) return kStatusRefused;
                                    WithState([&](Config& c) {
                                        if (rq.data[0] == 2) c.timerCounts[rq.cmd3] = 0;
                                        else c.timerStates[rq.cmd3] = rq.data[0];
                                    });
                                    return kStatusOk;
                                }));
}

}  // namespace sim
