// Built-in answers: the GPI levels and the A/D readings (queries with Cmd3 0), the macros of the
// input edges and the states of the outputs. Any other request is refused as not available.
#include "simulator/commands.h"
#include "simulator/commands_inputs.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

// The kind of stored macro files (named files of type 0xA0).
constexpr uint8_t kMacroKind = 0x20;

// The entry of an input edge (Cmd3 input * 16 + edge), or -1.
int GpiEntry(uint8_t cmd3) {
    // The high nibble is the input and the low nibble the edge: 0x31 is input 3, rising, so entry
    // (3 - 1) * 2 + 1 = 5, and 0x81 gives 15, the last of the sixteen.
    const int input = cmd3 >> 4, edge = cmd3 & 0x0F;
    return input >= 1 && input <= 8 && edge <= 1 ? (input - 1) * 2 + edge : -1;
}

}  // namespace

// Each handler pushes exactly one reply and returns true, also when it turns the request down.
void InputsCommands::Install() {
    SetHandler(kCmd2OptoIsolatedGpiConfig, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        // Must come before GpiEntry, which gives -1 for Cmd3 0; a set with Cmd3 0 does fall
        // through to that.
        if (rq.type == kTypeQuery && rq.cmd3 == 0) {
            replies->push_back(QueryReply(rq, 0, {WithState([](Config& c) { return c.gpiValues; })}));
            return true;
        }
        const int entry = GpiEntry(rq.cmd3);
        if (entry < 0 || (rq.type != kTypeQuery && rq.type != kTypeSet)) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        if (rq.type == kTypeQuery) {
            const std::string name = WithState([entry](Config& c) { return c.gpiMacros[entry]; });
            replies->push_back(QueryReply(rq, rq.cmd3, std::vector<uint8_t>(name.begin(), name.end())));
            return true;
        }
        const std::string name(rq.data.begin(), rq.data.end());
        // An empty name skips the lookup and clears the edge; an unknown one leaves the macro
        // already there.
        if (!name.empty() && !Fs()->Named(kMacroKind, name)) {
            replies->push_back(SetReply(rq, kStatusRefused));
            return true;
        }
        WithState([&](Config& c) { c.gpiMacros[entry] = name; });
        replies->push_back(SetReply(rq, kStatusOk));
        return true;
    });

    SetHandler(kCmd2OptoIsolatedGpoConfig, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        // A query carries the plain output number, a set packs it in the high nibble: output 3 is
        // read with 0x03 but driven high with 0x31.
        if (rq.type == kTypeQuery && rq.cmd3 >= 1 && rq.cmd3 <= 7) {
            replies->push_back(QueryReply(rq, rq.cmd3, {WithState([&](Config& c) { return c.gpoStates[rq.cmd3 - 1]; })}));
            return true;
        }
        if (rq.type != kTypeSet) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        const int output = rq.cmd3 >> 4, action = rq.cmd3 & 0x0F;
        // Unlike a set for a bad input above, one for a bad output or action gets a set reply with
        // the refused status.
        if (output < 1 || output > 7 || action > 3) {
            replies->push_back(SetReply(rq, kStatusRefused));
            return true;
        }
        WithState([&](Config& c) {
            uint8_t& state = c.gpoStates[output - 1];
            // Action 2 is never stored, so a state stays 0, 1 or 3; one toggle takes 1 to 0, and
            // both 0 and 3 (toggling) to 1.
            state = action == 2 ? (state == 1 ? 0 : 1) : static_cast<uint8_t>(action);
        });
        replies->push_back(SetReply(rq, kStatusOk));
        return true;
    });

    SetHandler(kCmd2GeneralPurposeAdInputsStatus, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeQuery || rq.cmd3 != 0) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        std::vector<uint8_t> data;
        // The lambda returns the array by value, so the loop runs over one consistent copy, input
        // 1 first.
        for (uint16_t reading : WithState([](Config& c) { return c.adReadings; }))
            for (uint8_t b : Le16(reading)) data.push_back(b);
        replies->push_back(QueryReply(rq, 0, data));
        return true;
    });
}

}  // namespace sim
