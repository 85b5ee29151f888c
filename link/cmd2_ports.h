#pragma once
// Ethernet and serial port configuration commands (cmd2_ports.cpp).
#include <cstdint>
#include <vector>

#include "link/cmd2_family.h"

class Cmd2PortCommands : public Cmd2Family<Cmd2PortCommands> {
public:
    // Stored settings (items 0x00 to 0x05); addresses first octet first.
    int SetEthernetIpAddress(const uint8_t address[4]);
    int SetEthernetSubnetMask(const uint8_t mask[4]);
    int SetEthernetDefaultGateway(const uint8_t gateway[4]);
    int SetEthernetDnsServer(const uint8_t server[4]);
    int SetEthernetHostName(const CString& name);
    // The query of one item (kEthernetItem*), read by the matching reader below.
    int SendEthernetPortConfig(int item, int flushInput);
    int ReadEthernetIpAddressReply(uint8_t address[4]);
    int ReadEthernetCurrentIpAddressReply(uint8_t address[4], int& dhcp);
    int ReadEthernetSubnetMaskReply(uint8_t mask[4]);
    int ReadEthernetCurrentSubnetMaskReply(uint8_t mask[4]);
    int ReadEthernetDefaultGatewayReply(uint8_t gateway[4]);
    int ReadEthernetCurrentDefaultGatewayReply(uint8_t gateway[4]);
    int ReadEthernetDnsServerReply(uint8_t server[4]);
    // The servers in use: 4 bytes each, servers resized to 4 x count.
    int ReadEthernetDnsServerListReply(std::vector<uint8_t>& servers, int& count);
    int ReadEthernetMacAddressReply(uint8_t mac[6]);
    int ReadEthernetHostNameReply(CString& name);
    int ReadEthernetCurrentHostNameReply(CString& name);
    // Which of the projector's serial ports (0 to 2) the PC is on.
    int SendRs232PortId(int flushInput);
    int ReadRs232PortIdReply(int& port);
    int QueryRs232PortId(int& port);
    // The projector switches that port to 38400, 57600 or 115200 baud after its reply; any
    // other rate is refused unsent.
    int SetRs232PortConfig(int port, int baud);
};

// CMD2_ETHERNET_PORT_CONFIG items (Cmd3): the stored settings, then those in use.
constexpr uint8_t kEthernetItemIpAddress = 0x00;
constexpr uint8_t kEthernetItemSubnetMask = 0x01;
constexpr uint8_t kEthernetItemMacAddress = 0x02;
constexpr uint8_t kEthernetItemHostName = 0x03;
constexpr uint8_t kEthernetItemDefaultGateway = 0x04;
constexpr uint8_t kEthernetItemDnsServer = 0x05;
constexpr uint8_t kEthernetItemCurrentIpAddress = 0x10;  // address and DHCP flag
constexpr uint8_t kEthernetItemCurrentSubnetMask = 0x11;
constexpr uint8_t kEthernetItemCurrentHostName = 0x13;
constexpr uint8_t kEthernetItemCurrentDefaultGateway = 0x14;
constexpr uint8_t kEthernetItemCurrentDnsServers = 0x15;
