// Built-in answers: the IIC bus and the signal processor's messages.
#include "simulator/commands_bus.h"

#include "simulator/commands.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

void BusCommands::Install() {
    SetHandler(kCmd2Iic, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type == kTypeSet) {
            // The slave address is the first byte, so empty data name no device.
            if (rq.data.empty()) {
                replies->push_back(SetReply(rq, kIicNoDevice));
                return true;
            }
            const uint8_t status = WithState([&](Config& c) -> uint8_t {
                auto it = c.iicDevices.find(rq.data[0]);
                if (it == c.iicDevices.end()) return kIicNoDevice;
                // The device was looked up first, so a short write still tells whether the address
                // is acknowledged, without changing its bytes.
                if (rq.data.size() < 3) return 0;  // the address alone, or only a sub-address
                std::vector<uint8_t>& bytes = it->second;
                size_t at = rq.data[1];
                for (size_t i = 2; i < rq.data.size(); ++i, ++at) {
                    // A write past the end grows the block and fills the gap with 0xFF:
                    // sub-address 10 on an 8-byte block resizes it to 11, leaves 8 and 9 at 0xFF
                    // and stores the byte at 10.
                    if (at >= bytes.size()) bytes.resize(at + 1, 0xFF);
                    bytes[at] = rq.data[i];
                }
                return 0;
            });
            replies->push_back(SetReply(rq, status));
            return true;
        }
        // The query holds the slave, the number of sub-address bytes, the count to read, then the
        // sub-address: {0x50, 1, 4, 0x02} is 3 + 1 bytes long. The minimum length is tested first
        // because data[1] is read next.
        if (rq.type != kTypeQuery || rq.data.size() < 3 || rq.data.size() != 3u + rq.data[1]) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        const uint8_t slave = rq.data[0];
        const uint8_t count = rq.data[2];
        size_t at = 0;
        // Sub-address bytes 0x01, 0x02 give 0x0102 = 258.
        for (size_t i = 0; i < rq.data[1]; ++i) at = at << 8 | rq.data[3 + i];
        std::vector<uint8_t> data = {slave, count};
        const bool present = WithState([&](Config& c) {
            auto it = c.iicDevices.find(slave);
            if (it == c.iicDevices.end()) return false;
            // With the default block, a read of 4 bytes from 6 gives 0x77, 0x88, 0xFF, 0xFF;
            // reading does not grow the block.
            for (size_t i = 0; i < count; ++i)
                data.push_back(at + i < it->second.size() ? it->second[at + i] : 0xFF);
            return true;
        });
        if (!present) replies->push_back(QueryReply(rq, kIicNoDevice));
        else replies->push_back(QueryReply(rq, 0, data));
        return true;
    });

    SetHandler(kCmd2RawDspMessage, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        std::vector<uint8_t> data = WithState([](Config& c) { return c.dspReply; });
        if (data.empty()) data = rq.data;
        replies->push_back(Reply(kTypeSetReply, rq.cmd2, 0, data));
        return true;
    });
}

}  // namespace sim
