// Ethernet and serial port configuration commands.
#include <cstring>

#include "link/cmd2_ports.h"
#include "link/cmd2_protocol.h"

namespace {

// Reads and writes the projector's Ethernet settings and handles its serial port number and speed.
// The Ethernet methods share one command and tell settings apart by an item number in Cmd3. One
// send method serves all the queries, and each item has a reader of its own, so the reader called
// has to match the item sent. The readers go through ReadItem, ReadName or ReadReply with an op
// that fixes the length the item must have.
constexpr const char* kEthernetName = "CMD2_ETHERNET_PORT_CONFIG";
// Sets: no status text, so a non-zero status is an invalid reply; silent on success.
constexpr Cmd2Op kEthernetSet{.name = kEthernetName, .cmd2 = CMD2_ETHERNET_PORT_CONFIG, .kind = Cmd2Kind::Set};
// The host name set judges the status itself: 4 has a text of its own.
constexpr Cmd2Op kEthernetHostNameSet{.name = kEthernetName, .cmd2 = CMD2_ETHERNET_PORT_CONFIG,
                                      .kind = Cmd2Kind::Set, .callerStatus = true};
// Has no length rule because it serves items of different sizes: it sends each Ethernet query and
// reads the host names, whose length varies. The ops below add the length for the fixed-size
// items.
constexpr Cmd2Op kEthernetQuery{.name = kEthernetName, .cmd2 = CMD2_ETHERNET_PORT_CONFIG};
constexpr Cmd2Op kEthernet4{.name = kEthernetName, .cmd2 = CMD2_ETHERNET_PORT_CONFIG,
                            .length = LengthRule::Exact, .lengthValue = 4};
// The current IP address reply: four address bytes and one more for the DHCP state.
constexpr Cmd2Op kEthernet5{.name = kEthernetName, .cmd2 = CMD2_ETHERNET_PORT_CONFIG,
                            .length = LengthRule::Exact, .lengthValue = 5};
constexpr Cmd2Op kEthernet6{.name = kEthernetName, .cmd2 = CMD2_ETHERNET_PORT_CONFIG,
                            .length = LengthRule::Exact, .lengthValue = 6};
// Each server takes four bytes, so a reply of 10 bytes, which would end inside an address, is
// rejected.
constexpr Cmd2Op kEthernetList{.name = kEthernetName, .cmd2 = CMD2_ETHERNET_PORT_CONFIG,
                               .length = LengthRule::MultipleOf, .lengthValue = 4};
// The port travels in Cmd3.
constexpr Cmd2Op kRs232PortId{.name = "CMD2_RS232_PORT_ID", .cmd2 = CMD2_RS232_PORT_ID,
                              .cmd3 = Cmd3Rule::Range, .cmd3Min = 0, .cmd3Max = 2};
constexpr Cmd2Op kRs232PortConfig{.name = "CMD2_RS232_PORT_CONFIG", .cmd2 = CMD2_RS232_PORT_CONFIG,
                                  .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F};

constexpr char kInvalidHostNameText[] = "ERROR: Invalid response (CMD2_ETHERNET_PORT_CONFIG) -- Invalid HostName !!";
constexpr char kInvalidBaudText[] = "ERROR: Invalid Baud-Rate selection !!";
// Compared with the reply's Cmd3, where a set's status arrives.
constexpr uint8_t kStatusInvalidHostName = 4;
// Has to agree with cmd3Max of kRs232PortId, or a port the query can report could not be
// configured.
constexpr int kHighestRs232Port = 2;

// A reader of one item whose length the op fixes: the first n data bytes.
int ReadItem(CCmd2Protocol& lib, const Cmd2Op& op, uint8_t item, uint8_t* out, int n, CProjMsg& reply) {
    // The item is also the Cmd3 expected in the reply, so an answer for another item fails here,
    // before out is touched.
    const int result = lib.ReadReply(op, reply, item);
    if (result != kCmd2Ok) return result;
    // n must not exceed the length fixed by the op. It may be smaller, as for the current IP
    // address, where four of the five bytes are copied and the caller takes the last from reply.
    for (int i = 0; i < n; ++i) out[i] = reply.DataByte(i);
    return kCmd2Ok;
}

// For items that out holds completely; the reply is dropped on return.
int ReadItem(CCmd2Protocol& lib, const Cmd2Op& op, uint8_t item, uint8_t* out, int n) {
    CProjMsg reply;
    return ReadItem(lib, op, item, out, n, reply);
}

// The name up to L or the first NUL byte.
int ReadName(CCmd2Protocol& lib, uint8_t item, CString& name) {
    CProjMsg reply;
    const int result = lib.ReadReply(kEthernetQuery, reply, item);
    if (result != kCmd2Ok) return result;
    // The clamped length bounds both the search and the copy, so a name without a NUL is not read
    // past the data.
    const size_t length = static_cast<size_t>(reply.ClampedLength());
    const void* nul = std::memchr(reply.m_data, 0, length);
    // With 8 data bytes and a NUL at position 4 the name has 4 characters; without a NUL it has
    // all 8. An empty reply gives an empty name.
    const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - reply.m_data) : length;
    name.assign(reinterpret_cast<const char*>(reply.m_data), n);
    return kCmd2Ok;
}

}  // namespace

// ---- Ethernet sets (stored settings) ----

int Cmd2PortCommands::SetEthernetIpAddress(const uint8_t address[4]) {
    return Execute(kEthernetSet, kEthernetItemIpAddress, address, 4);
}

int Cmd2PortCommands::SetEthernetSubnetMask(const uint8_t mask[4]) {
    return Execute(kEthernetSet, kEthernetItemSubnetMask, mask, 4);
}

int Cmd2PortCommands::SetEthernetDefaultGateway(const uint8_t gateway[4]) {
    return Execute(kEthernetSet, kEthernetItemDefaultGateway, gateway, 4);
}

int Cmd2PortCommands::SetEthernetDnsServer(const uint8_t server[4]) {
    return Execute(kEthernetSet, kEthernetItemDnsServer, server, 4);
}

int Cmd2PortCommands::SetEthernetHostName(const CString& name) {
    // A name longer than the packet's data area is refused unsent (Build).
    CProjMsg msg;
    // This form of Execute hands the reply back in msg, which is needed because the op leaves the
    // status to this method. The name goes out with its own length and no added NUL.
    const int result = Execute(kEthernetHostNameSet, kEthernetItemHostName, msg, name.data(), name.size());
    // Success, a missing reply and a refusal return here. What follows runs just when the
    // projector answered with a status to be judged.
    if (result != kCmd2StatusToCaller) return result;
    // A status other than 4 is treated as an invalid reply, in line with the other Ethernet sets.
    if (msg.m_cmd3 != kStatusInvalidHostName) return Invalid(kEthernetHostNameSet);
    LogError(kInvalidHostNameText);
    return kCmd2Failed;
}

// ---- Ethernet queries ----

int Cmd2PortCommands::SendEthernetPortConfig(int item, int flushInput) {
    // Items are not checked here. Sending one item and calling the reader of another fails in the
    // reader on the Cmd3 comparison.
    return SendQuery(kEthernetQuery, item, flushInput);
}

int Cmd2PortCommands::ReadEthernetIpAddressReply(uint8_t address[4]) {
    return ReadItem(Lib(), kEthernet4, kEthernetItemIpAddress, address, 4);
}

int Cmd2PortCommands::ReadEthernetCurrentIpAddressReply(uint8_t address[4], int& dhcp) {
    CProjMsg reply;
    // The overload with reply is used because the fifth byte is still needed after the address has
    // been copied.
    const int result = ReadItem(Lib(), kEthernet5, kEthernetItemCurrentIpAddress, address, 4, reply);
    if (result != kCmd2Ok) return result;
    // Reduces the byte to 0 or 1: just the value 1 means on, so 2 gives 0 as well.
    dhcp = reply.DataByte(4) == 1 ? 1 : 0;
    return kCmd2Ok;
}

int Cmd2PortCommands::ReadEthernetSubnetMaskReply(uint8_t mask[4]) {
    return ReadItem(Lib(), kEthernet4, kEthernetItemSubnetMask, mask, 4);
}

int Cmd2PortCommands::ReadEthernetCurrentSubnetMaskReply(uint8_t mask[4]) {
    return ReadItem(Lib(), kEthernet4, kEthernetItemCurrentSubnetMask, mask, 4);
}

int Cmd2PortCommands::ReadEthernetDefaultGatewayReply(uint8_t gateway[4]) {
    return ReadItem(Lib(), kEthernet4, kEthernetItemDefaultGateway, gateway, 4);
}

int Cmd2PortCommands::ReadEthernetCurrentDefaultGatewayReply(uint8_t gateway[4]) {
    return ReadItem(Lib(), kEthernet4, kEthernetItemCurrentDefaultGateway, gateway, 4);
}

int Cmd2PortCommands::ReadEthernetDnsServerReply(uint8_t server[4]) {
    return ReadItem(Lib(), kEthernet4, kEthernetItemDnsServer, server, 4);
}

// Returns the addresses back to back in one vector, with server i at bytes 4*i to 4*i+3. On
// failure both outputs keep their old contents.
int Cmd2PortCommands::ReadEthernetDnsServerListReply(std::vector<uint8_t>& servers, int& count) {
    CProjMsg reply;
    const int result = ReadReply(kEthernetList, reply, kEthernetItemCurrentDnsServers);
    if (result != kCmd2Ok) return result;
    // Twelve data bytes give a count of 3, and the assign below replaces the old list with those
    // 12 bytes.
    count = reply.ClampedLength() / 4;
    servers.assign(reply.m_data, reply.m_data + 4 * count);
    return kCmd2Ok;
}

int Cmd2PortCommands::ReadEthernetMacAddressReply(uint8_t mac[6]) {
    return ReadItem(Lib(), kEthernet6, kEthernetItemMacAddress, mac, 6);
}

int Cmd2PortCommands::ReadEthernetHostNameReply(CString& name) { return ReadName(Lib(), kEthernetItemHostName, name); }

int Cmd2PortCommands::ReadEthernetCurrentHostNameReply(CString& name) {
    return ReadName(Lib(), kEthernetItemCurrentHostName, name);
}

// ---- Serial port ----

int Cmd2PortCommands::SendRs232PortId(int flushInput) { return SendQuery(kRs232PortId, 0, flushInput); }

int Cmd2PortCommands::ReadRs232PortIdReply(int& port) {
    CProjMsg reply;
    const int result = ReadReply(kRs232PortId, reply);
    if (result != kCmd2Ok) return result;
    // The answer is in Cmd3 and not in the data. The op has already limited it to 0 to 2.
    port = reply.m_cmd3;
    return kCmd2Ok;
}

// The send and its reader as one call, for callers that don't pipeline.
int Cmd2PortCommands::QueryRs232PortId(int& port) {
    return QueryPair([&](int flush) { return SendRs232PortId(flush); }, [&] { return ReadRs232PortIdReply(port); });
}

int Cmd2PortCommands::SetRs232PortConfig(int port, int baud) {
    // Set by each accepted case; the default returns, so it is never sent without a value.
    uint8_t code;
    // The projector takes a code and not the rate: 57600 goes out as the single byte 1. Other
    // rates, such as 9600, are refused with a text. This test comes before the port's, so that
    // text appears even if the port is wrong too.
    switch (baud) {
    case 38400: code = 0; break;
    case 57600: code = 1; break;
    case 115200: code = 2; break;
    default: return Refuse(kInvalidBaudText);
    }
    // The port travels in Cmd3; one the projector cannot have is not sent cut to a byte.
    if (port < 0 || port > kHighestRs232Port) return Refuse();
    return Execute(kRs232PortConfig, port, &code, 1);
}
