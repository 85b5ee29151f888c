#pragma once
// Built-in answers: Ethernet port settings and the serial port's identity and rate
// (commands_ports.cpp).
#include <cstdint>
#include <map>
#include <vector>

#include "simulator/command_family.h"

namespace sim {

// The Ethernet and serial port commands.
constexpr uint8_t kCmd2EthernetPortConfig = 0x40;           // CMD2_ETHERNET_PORT_CONFIG
constexpr uint8_t kCmd2Rs232PortId = 0x41;                  // CMD2_RS232_PORT_ID
constexpr uint8_t kCmd2Rs232PortConfig = 0x42;              // CMD2_RS232_PORT_CONFIG

// A host name the set refuses (Cmd3 of the set reply).
constexpr uint8_t kStatusInvalidHostName = 4;

// The reply data per item at start (see PortState::ethernet).
std::map<uint8_t, std::vector<uint8_t>> DefaultEthernet();

struct PortState {
    // CMD2_ETHERNET_PORT_CONFIG: the reply data per item. Items 0x00 to 0x05 are the stored
    // settings (sets replace 0x00 to 0x05; 0x02, the MAC address, takes 6 bytes); 0x10 and
    // above are those in use.
    // Items 0x00 and 0x10 that hold 127.0.0.1 (the default) report bindAddress instead.
    std::map<uint8_t, std::vector<uint8_t>> ethernet = DefaultEthernet();
    // CMD2_RS232_PORT_ID: which of the projector's serial ports (0 to 2) the pseudo-terminal is.
    uint8_t rs232PortId = 0;
};

class PortCommands final : public CommandFamily {
public:
    using State = PortState;
    using CommandFamily::CommandFamily;
    void Install() override;
    bool Start() override;
};

}  // namespace sim
