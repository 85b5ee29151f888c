// Built-in answers: Ethernet port settings and the serial port's identity and rate.
#include <algorithm>
#include <cctype>
#include <string>
#include <optional>

#include "simulator/commands.h"
#include "simulator/commands_ports.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

std::vector<uint8_t> Text(const char* s) { return std::vector<uint8_t>(s, s + std::char_traits<char>::length(s)); }

// A host name the projector takes: one label of 1 to 63 letters, digits and hyphens, with no
// hyphen at either end.
bool ValidHostName(const std::vector<uint8_t>& name) {
    if (name.empty() || name.size() > 63 || name.front() == '-' || name.back() == '-') return false;
    for (uint8_t c : name)
        if (!std::isalnum(c) && c != '-') return false;
    return true;
}

// Rate codes of CMD2_RS232_PORT_CONFIG.
std::optional<int> BaudOfCode(uint8_t code) {
    switch (code) {
    case 0: return 38400;
    case 1: return 57600;
    case 2: return 115200;
    default: return std::nullopt;
    }
}

}  // namespace

std::map<uint8_t, std::vector<uint8_t>> DefaultEthernet() {
    // The address is the default bind address (the projector replaces it with its own, see
    // PortCommands::Start) and the name resolves on this machine: a client that reuses what it
    // was told stays here. The other addresses (192.0.2.0/24) are only shown, never used.
    const std::vector<uint8_t> ip = {127, 0, 0, 1}, mask = {255, 255, 255, 0}, gateway = {192, 0, 2, 1},
                               dns = {192, 0, 2, 53}, name = Text("localhost");
    std::vector<uint8_t> ipInUse = ip;
    ipInUse.push_back(0);  // DHCP off
    return {{0x00, ip},      {0x01, mask},    {0x02, {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01}},
            {0x03, name},    {0x04, gateway}, {0x05, dns},
            {0x10, ipInUse}, {0x11, mask},    {0x13, name},
            {0x14, gateway}, {0x15, {192, 0, 2, 53, 192, 0, 2, 54}}};
}

bool PortCommands::Start() {
    // The projector reports the address it is bound to, stored and in use, unless the
    // configuration names another.
    WithState([](Config& c) {
        const uint8_t byDefault[4] = {127, 0, 0, 1};
        const uint8_t own[4] = {static_cast<uint8_t>(c.bindAddress >> 24), static_cast<uint8_t>(c.bindAddress >> 16),
                                static_cast<uint8_t>(c.bindAddress >> 8), static_cast<uint8_t>(c.bindAddress)};
        for (uint8_t item : {0x00, 0x10}) {
            auto it = c.ethernet.find(item);
            if (it != c.ethernet.end() && it->second.size() >= 4 && std::equal(byDefault, byDefault + 4, it->second.begin()))
                std::copy(own, own + 4, it->second.begin());
        }
    });
    return true;
}

void PortCommands::Install() {
    SetHandler(kCmd2EthernetPortConfig, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type == kTypeQuery) {
            std::optional<std::vector<uint8_t>> data = WithState([&](Config& c) -> std::optional<std::vector<uint8_t>> {
                auto it = c.ethernet.find(rq.cmd3);
                if (it == c.ethernet.end()) return std::nullopt;
                return it->second;
            });
            replies->push_back(data ? QueryReply(rq, rq.cmd3, *data) : NotAvailable(rq));
        } else if (rq.type == kTypeSet) {
            // Sets change the stored settings; those in use follow at the next start.
            uint8_t status = kStatusRefused;
            switch (rq.cmd3) {
            case 0x00: case 0x01: case 0x04: case 0x05:
                if (rq.data.size() == 4) status = kStatusOk;
                break;
            case 0x02:  // the MAC address
                if (rq.data.size() == 6) status = kStatusOk;
                break;
            case 0x03:
                status = ValidHostName(rq.data) ? kStatusOk : kStatusInvalidHostName;
                break;
            default:
                break;
            }
            if (status == kStatusOk) WithState([&](Config& c) { c.ethernet[rq.cmd3] = rq.data; });
            replies->push_back(SetReply(rq, status));
        } else {
            replies->push_back(NotAvailable(rq));
        }
        return true;
    });

    SetHandler(kCmd2Rs232PortId, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        const uint8_t port = WithState([](Config& c) { return c.rs232PortId; });
        replies->push_back(rq.type == kTypeQuery ? QueryReply(rq, port) : NotAvailable(rq));
        return true;
    });

    SetHandler(kCmd2Rs232PortConfig, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeSet) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        const std::optional<int> baud = rq.data.size() == 1 ? BaudOfCode(rq.data[0]) : std::nullopt;
        if (rq.cmd3 > 2 || !baud) {
            replies->push_back(SetReply(rq, kStatusRefused));
            return true;
        }
        replies->push_back(SetReply(rq, kStatusOk));
        // The port the pseudo-terminal is switches once the reply has gone out at the old rate.
        // Asked over TCP, the request is only answered.
        const bool ours = request.channel == Channel::Serial && rq.cmd3 == WithState([](Config& c) { return c.rs232PortId; });
        if (ours) AfterReply([this, rate = *baud] { SwitchSerialRate(rate); });
        return true;
    });
}

}  // namespace sim
