// Built-in answers: the GPI levels and the A/D readings. Both are queries with Cmd3 0; any
// other request is refused as not available.
#include "simulator/commands.h"
#include "simulator/commands_inputs.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

void InputsCommands::Install() {
    SetHandler(kCmd2OptoIsolatedGpiConfig, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeQuery || rq.cmd3 != 0) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        replies->push_back(QueryReply(rq, 0, {WithState([](Config& c) { return c.gpiValues; })}));
        return true;
    });

    SetHandler(kCmd2GeneralPurposeAdInputsStatus, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeQuery || rq.cmd3 != 0) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        std::vector<uint8_t> data;
        for (uint16_t reading : WithState([](Config& c) { return c.adReadings; }))
            for (uint8_t b : Le16(reading)) data.push_back(b);
        replies->push_back(QueryReply(rq, 0, data));
        return true;
    });
}

}  // namespace sim
