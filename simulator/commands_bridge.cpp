// Built-in answers: CMD2_BRIDGE_CONTROL connect (8 bytes: address, first octet first; port,
// little-endian; 0; 0x10), answered with the new connection number, and disconnect (1 byte: the
// number); and the bridged test message: on the bridge the simulator is the far end itself and
// takes any connection number, elsewhere only one it holds.
#include "simulator/commands.h"
#include "simulator/commands_bridge.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

constexpr uint8_t kConnect = 0, kDisconnect = 1;
constexpr size_t kConnectBytes = 8;
constexpr uint8_t kTypeBridgeReply = 7;
constexpr int kLastConnection = 254;

}  // namespace

void BridgeCommands::Install() {
    SetHandler(kCmd2BridgeControl, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        Frame reply = SetReply(rq, kStatusRefused);
        WithState([&](Config& c) {
            if (rq.cmd3 == kConnect && rq.data.size() == kConnectBytes) {
                const uint32_t address = static_cast<uint32_t>(rq.data[0]) << 24 | rq.data[1] << 16 | rq.data[2] << 8 | rq.data[3];
                const uint16_t port = static_cast<uint16_t>(rq.data[4] | rq.data[5] << 8);
                if (c.bridgeConnectStatus != 0) {
                    reply.cmd3 = c.bridgeConnectStatus;
                    return;
                }
                if ((address >> 24) != 0x7F || port == 0) return;
                for (int n = 1; n <= kLastConnection; ++n) {
                    if (c.bridgeConnections.count(static_cast<uint8_t>(n))) continue;
                    c.bridgeConnections[static_cast<uint8_t>(n)] = {address, port};
                    reply.cmd3 = kStatusOk;
                    reply.data = {static_cast<uint8_t>(n)};
                    return;
                }
            } else if (rq.cmd3 == kDisconnect && rq.data.size() == 1) {
                if (c.bridgeConnections.erase(rq.data[0]) != 0) reply.cmd3 = kStatusOk;
            }
        });
        replies->push_back(std::move(reply));
        return true;
    });

    SetBridgeHandler(kCmd2BridgeIn, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        const bool held = request.channel == Channel::Bridge ||
                          WithState([&](Config& c) { return c.bridgeConnections.count(rq.cmd3) != 0; });
        replies->push_back(Reply(kTypeBridgeReply, rq.cmd2, held ? kStatusOk : kStatusRefused));
        return true;
    });
}

}  // namespace sim
