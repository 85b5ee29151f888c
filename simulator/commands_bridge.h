#pragma once
// Built-in answers: the client connections the projector makes for the PC (CMD2_BRIDGE_CONTROL)
// and the bridged test message (type 6, CMD2_BRIDGE_IN) (commands_bridge.cpp).
#include <cstdint>
#include <map>
#include <utility>

#include "simulator/command_family.h"

namespace sim {

constexpr uint8_t kCmd2BridgeControl = 0x49;  // CMD2_BRIDGE_CONTROL: Cmd3 0 connect, 1 disconnect
constexpr uint8_t kCmd2BridgeIn = 0x00;       // CMD2_BRIDGE_IN, of type 6 (answered by type 7)

struct BridgeState {
    // The client connections held, by number (the lowest free from 1 up): the server's address
    // and port. They are modelled only: the simulator opens no socket for them, and it takes
    // loopback servers only (another address is refused with kStatusRefused).
    std::map<uint8_t, std::pair<uint32_t, uint16_t>> bridgeConnections;
    // Not 0: a connect is answered with this status and makes no connection.
    uint8_t bridgeConnectStatus = 0;
};

class BridgeCommands final : public CommandFamily {
public:
    using State = BridgeState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
