// Ethernet and serial port configuration commands end to end against the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmd2/cmd2_sim_fixture.h"

namespace {

using namespace cmd2sim;

// Results are joined into one string per case, so a single comparison covers the return codes and
// the outputs together.
std::string N(int v) { return std::to_string(v); }

// Ethernet sets and readers share these two lines. The first is expected when nothing usable came
// back, which includes a reply with a bad checksum; the second when a whole reply arrived but was
// refused for its type, item, length or status.
const std::string kNoReply = Err("ERROR: Invalid (or no) response (CMD2_ETHERNET_PORT_CONFIG) !!");
const std::string kInvalid = Err("ERROR: Invalid response (CMD2_ETHERNET_PORT_CONFIG) !!");

// A projector whose stored and in-use settings differ everywhere.
void Settings(Cmd2SimTest& t) {
    t.Sim().Update([](sim::Config& c) {
        // Items 0x00 to 0x05 are the stored settings and 0x10 to 0x15 their in-use counterparts,
        // with no in-use MAC address. The values differ, so a method that touches the wrong item
        // shows up in the result. Item 0x10 is five bytes long, the address and then the DHCP
        // flag, and item 0x15 holds two addresses back to back.
        c.ethernet = {{0x00, {192, 0, 2, 10}},
                      {0x01, {255, 255, 0, 0}},
                      {0x02, {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01}},
                      {0x03, Data("stored-name")},
                      {0x04, {192, 0, 2, 1}},
                      {0x05, {192, 0, 2, 53}},
                      {0x10, {192, 0, 2, 99, 1}},
                      {0x11, {255, 255, 255, 0}},
                      {0x13, Data("name-in-use")},
                      {0x14, {192, 0, 2, 254}},
                      {0x15, {192, 0, 2, 53, 192, 0, 2, 54}}};
        // Not 0, so the port id case cannot pass on a zero that was merely left in place.
        c.rs232PortId = 2;
    });
}
void Item(Cmd2SimTest& t, uint8_t item, std::vector<uint8_t> data) {
    // Replaces the bytes whole and with any length, which is how the cases get empty, short or
    // odd-sized replies from the simulator. Call it after Settings, which assigns the entire table
    // and would undo it.
    t.Sim().Update([&](sim::Config& c) { c.ethernet[item] = data; });
}

// What the simulator holds for an item, as an address or a name.
std::string Stored(Cmd2SimTest& t, uint8_t item) {
    // The lookup throws for an item the simulator does not hold, so a wrong item number ends the
    // case instead of giving an empty text.
    const std::vector<uint8_t> d = t.Sim().State().ethernet.at(item);
    // The length alone decides the form: any four bytes print as an address. A four-character host
    // name would therefore come out dotted, so host name cases need another length, as "proj-7"
    // and "ok" have.
    return d.size() == 4 ? Dotted(d.data()) : Str(d);
}

using AddressSet = int (CCmd2Protocol::*)(const uint8_t*);
// A set, then what the simulator stores and still uses.
Call Set(AddressSet set, std::vector<uint8_t> address, uint8_t stored, uint8_t inUse) {
    // Captures by value because the call runs later from the case table, when the parameters of
    // this function are gone.
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        const int r = (lib.*set)(address.data());
        return N(r) + " stored=" + Stored(t, stored) + " in-use=" + Hex(t.Sim().State().ethernet.at(inUse));
    };
}
Call SetName(std::string name) {
    return [name](Cmd2SimTest& t, CCmd2Protocol& lib) {
        const int r = lib.SetEthernetHostName(name);
        // Both sides go through the same helper as text, so a set that also changed the name in
        // use would show.
        return N(r) + " stored=" + Stored(t, 0x03) + " in-use=" + Stored(t, 0x13);
    };
}

using AddressRead = int (CCmd2Protocol::*)(uint8_t*);
// The query of an item and its reader, with an output that shows whether it was written.
Call Read(uint8_t item, AddressRead read, int size = 4) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // Sized for the longest output, the six-byte MAC address. A refused reply has to leave
        // every shown byte at EE, which is what "1 0 EEEEEEEE" in the failure cases stands for.
        uint8_t out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        const int s = lib.SendEthernetPortConfig(item, 1);
        // Stops before the reader when the send failed, so such a case yields just "0" with no
        // second code and no bytes.
        if (s != 1) return N(s);
        const int r = (lib.*read)(out);
        return N(s) + " " + N(r) + " " + Hex(out, static_cast<size_t>(size));
    };
}
Call CurrentIp() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        // 7 is neither of the values the reader reports, so dhcp=7 in a result means the flag was
        // not written.
        int dhcp = 7;
        const int s = lib.SendEthernetPortConfig(kEthernetItemCurrentIpAddress, 1);
        const int r = lib.ReadEthernetCurrentIpAddressReply(out, dhcp);
        return N(s) + " " + N(r) + " " + Hex(out, 4) + " dhcp=" + N(dhcp);
    };
}
Call DnsList() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // Both outputs start with marks, so a refused list shows as count=7 EE. An accepted empty
        // list must clear the vector and set the count to 0, which leaves the expected text
        // "count=0 " with its trailing blank.
        std::vector<uint8_t> servers = {0xEE};
        int count = 7;
        const int s = lib.SendEthernetPortConfig(kEthernetItemCurrentDnsServers, 1);
        const int r = lib.ReadEthernetDnsServerListReply(servers, count);
        return N(s) + " " + N(r) + " count=" + N(count) + " " + Hex(servers);
    };
}
using NameRead = int (CCmd2Protocol::*)(CString&);
Call Name(uint8_t item, NameRead read) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // Tells a refused reply, which keeps this text, from an accepted empty name, which gives
        // ''.
        CString name = "untouched";
        const int s = lib.SendEthernetPortConfig(item, 1);
        const int r = (lib.*read)(name);
        return N(s) + " " + N(r) + " '" + name + "'";
    };
}
Call PortId() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // Outside the accepted ids 0 to 2, so port=7 proves that the output was left alone.
        int port = 7;
        const int r = lib.QueryRs232PortId(port);
        return N(r) + " port=" + N(port);
    };
}
Call PortConfig(int port, int baud) {
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        const int r = lib.SetRs232PortConfig(port, baud);
        // Reads the simulator's line rate right after the answer. That is enough over TCP, where
        // the rate must stay put; on the serial line the switch follows the answer, and a test has
        // to wait for it.
        return N(r) + " line=" + N(t.Sim().SerialBaud());
    };
}

// The first argument is the frame type: 4 is a query and 5 its reply, 2 is a set and 3 its reply.
// The item number travels as the next byte after the command.
const Bytes kQueryIp = Frame(4, 0x40, 0x00);

// ---- every method's main path, on TCP and on the pseudo-terminal --------------------------

class PortsFamily : public Cmd2SimTest, public ::testing::WithParamInterface<int> {};

TEST_P(PortsFamily, MethodsSendTheirRequestAndDecodeTheReply) {
    // A case gives its name, the setup, the call, the requests the simulator must receive, the
    // result text and the log lines, with {} for a silent run. Two of the frames are spelled out
    // byte by byte: type, command, item, length low byte first, data, checksum. The checksum is
    // the low byte of the sum of all but the type; for the address set, 40+00+04+00+0A+01+02+03
    // gives 54 in hex.
    const Case cases[] = {
        {"set IP address: stored changes, in use does not", Settings,
         Set(&CCmd2Protocol::SetEthernetIpAddress, {10, 1, 2, 3}, 0x00, 0x10),
         {Bytes{0x02, 0x40, 0x00, 0x04, 0x00, 0x0A, 0x01, 0x02, 0x03, 0x54}}, "1 stored=10.1.2.3 in-use=C0000263" "01",
         {}},
        {"set subnet mask", Settings, Set(&CCmd2Protocol::SetEthernetSubnetMask, {255, 255, 255, 128}, 0x01, 0x11),
         {Frame(2, 0x40, 0x01, {255, 255, 255, 128})}, "1 stored=255.255.255.128 in-use=FFFFFF00", {}},
        {"set default gateway", Settings, Set(&CCmd2Protocol::SetEthernetDefaultGateway, {10, 0, 0, 1}, 0x04, 0x14),
         {Frame(2, 0x40, 0x04, {10, 0, 0, 1})}, "1 stored=10.0.0.1 in-use=C00002FE", {}},
        {"set DNS server", Settings, Set(&CCmd2Protocol::SetEthernetDnsServer, {10, 0, 0, 53}, 0x05, 0x15),
         {Frame(2, 0x40, 0x05, {10, 0, 0, 53})}, "1 stored=10.0.0.53 in-use=C0000235C0000236", {}},
        {"set host name: its characters without a terminator", Settings, SetName("proj-7"),
         {Bytes{0x02, 0x40, 0x03, 0x06, 0x00, 'p', 'r', 'o', 'j', '-', '7', 0x68}},
         "1 stored=proj-7 in-use=name-in-use", {}},
        {"IP address", Settings, Read(0x00, &CCmd2Protocol::ReadEthernetIpAddressReply), {kQueryIp}, "1 1 C000020A", {}},
        {"IP address in use, DHCP on", Settings, CurrentIp(), {Frame(4, 0x40, 0x10)}, "1 1 C0000263 dhcp=1", {}},
        {"IP address in use, flag 2 is DHCP off", [](Cmd2SimTest& t) { Settings(t); Item(t, 0x10, {1, 2, 3, 4, 2}); },
         CurrentIp(), {Frame(4, 0x40, 0x10)}, "1 1 01020304 dhcp=0", {}},
        {"subnet mask", Settings, Read(0x01, &CCmd2Protocol::ReadEthernetSubnetMaskReply), {Frame(4, 0x40, 0x01)},
         "1 1 FFFF0000", {}},
        {"subnet mask in use", Settings, Read(0x11, &CCmd2Protocol::ReadEthernetCurrentSubnetMaskReply),
         {Frame(4, 0x40, 0x11)}, "1 1 FFFFFF00", {}},
        {"default gateway", Settings, Read(0x04, &CCmd2Protocol::ReadEthernetDefaultGatewayReply),
         {Frame(4, 0x40, 0x04)}, "1 1 C0000201", {}},
        {"default gateway in use", Settings, Read(0x14, &CCmd2Protocol::ReadEthernetCurrentDefaultGatewayReply),
         {Frame(4, 0x40, 0x14)}, "1 1 C00002FE", {}},
        {"DNS server", Settings, Read(0x05, &CCmd2Protocol::ReadEthernetDnsServerReply), {Frame(4, 0x40, 0x05)},
         "1 1 C0000235", {}},
        {"DNS servers in use", Settings, DnsList(), {Frame(4, 0x40, 0x15)}, "1 1 count=2 C0000235C0000236", {}},
        {"no DNS servers in use", [](Cmd2SimTest& t) { Settings(t); Item(t, 0x15, {}); }, DnsList(),
         {Frame(4, 0x40, 0x15)}, "1 1 count=0 ", {}},
        {"MAC address", Settings, Read(0x02, &CCmd2Protocol::ReadEthernetMacAddressReply, 6), {Frame(4, 0x40, 0x02)},
         "1 1 02005E100001", {}},
        {"host name", Settings, Name(0x03, &CCmd2Protocol::ReadEthernetHostNameReply), {Frame(4, 0x40, 0x03)},
         "1 1 'stored-name'", {}},
        {"host name in use", Settings, Name(0x13, &CCmd2Protocol::ReadEthernetCurrentHostNameReply),
         {Frame(4, 0x40, 0x13)}, "1 1 'name-in-use'", {}},
        {"host name ends at its first NUL byte", [](Cmd2SimTest& t) { Item(t, 0x03, Data(std::string("abc\0def", 7))); },
         Name(0x03, &CCmd2Protocol::ReadEthernetHostNameReply), {Frame(4, 0x40, 0x03)}, "1 1 'abc'", {}},
        {"empty host name", [](Cmd2SimTest& t) { Item(t, 0x13, {}); },
         Name(0x13, &CCmd2Protocol::ReadEthernetCurrentHostNameReply), {Frame(4, 0x40, 0x13)}, "1 1 ''", {}},
        {"pipelined items are read in the order sent",
         Settings,
         [](Cmd2SimTest&, CCmd2Protocol& lib) {
             CString name;
             uint8_t ip[4] = {}, mac[6] = {};
             int dhcp = 7;
             // All three requests go out before any reply is read. The first send passes 1 and the
             // followers 0, because a discard of waiting input in a later send could throw away
             // replies to the earlier ones.
             std::string got = N(lib.SendEthernetPortConfig(kEthernetItemCurrentHostName, 1));
             got += N(lib.SendEthernetPortConfig(kEthernetItemCurrentIpAddress, 0));
             got += N(lib.SendEthernetPortConfig(kEthernetItemMacAddress, 0)) + " ";
             // The readers have to follow the order of the sends: replies come back in that order,
             // and a reader refuses a reply that carries another item.
             got += N(lib.ReadEthernetCurrentHostNameReply(name));
             got += N(lib.ReadEthernetCurrentIpAddressReply(ip, dhcp));
             got += N(lib.ReadEthernetMacAddressReply(mac));
             return got + " " + name + " " + Dotted(ip) + " " + N(dhcp) + " " + Hex(mac, 6);
         },
         {Frame(4, 0x40, 0x13), Frame(4, 0x40, 0x10), Frame(4, 0x40, 0x02)},
         "111 111 name-in-use 192.0.2.99 1 02005E100001",
         {}},
        {"serial port id", Settings, PortId(), {Frame(4, 0x41, 0x00)}, "1 port=2", {}},
    };
    // The same table runs once on each kind of link, so requests, results and log lines must not
    // depend on the transport.
    for (const Case& c : cases) Run(c, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Links, PortsFamily, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

// ---- refused arguments: nothing is sent ---------------------------------------------------

TEST_F(Cmd2SimTest, RefusedArgumentsSendNothing) {
    // Text expected for a refused rate. A refused port or an oversized host name is turned down
    // without a log line, so those cases expect an empty log.
    const std::string badRate = Err("ERROR: Invalid Baud-Rate selection !!");
    struct Refusal {
        const char* what;
        // Each call has one wrong argument beside valid ones, so the log shows which check refused
        // it: port 3 comes with the valid rate 115200, and 9600 baud with the valid port 1.
        std::function<int(CCmd2Protocol&)> call;
        std::vector<std::string> log;
    } const cases[] = {
        {"19200 baud", [](CCmd2Protocol& l) { return l.SetRs232PortConfig(0, 19200); }, {badRate}},
        {"9600 baud", [](CCmd2Protocol& l) { return l.SetRs232PortConfig(1, 9600); }, {badRate}},
        {"0 baud", [](CCmd2Protocol& l) { return l.SetRs232PortConfig(1, 0); }, {badRate}},
        {"a port the projector cannot have", [](CCmd2Protocol& l) { return l.SetRs232PortConfig(3, 115200); }, {}},
        {"a negative port", [](CCmd2Protocol& l) { return l.SetRs232PortConfig(-1, 38400); }, {}},
        {"a host name longer than the packet",
         [](CCmd2Protocol& l) { return l.SetEthernetHostName(std::string(kProjMsgMaxData + 1, 'a')); }, {}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before lib_ is used, so that log lines and requests of the previous case cannot be
        // counted for this one.
        Fresh();
        EXPECT_EQ(c.call(*lib_), 0);
        EXPECT_EQ(Lines(), c.log);
        // A return of 0 alone would also fit a failed send or a missing reply; the empty traffic
        // shows that the arguments were checked first.
        ExpectNothingSent();
    }
}

// ---- failures: send, no reply, invalid reply, status, with each method's texts ------------

TEST_F(Cmd2SimTest, PortsFamilyFailures) {
    const auto close = [](Cmd2SimTest& t) { t.CloseLink(); };
    // The request still arrives and is carried out; just the answer is withheld. That is why a
    // host name set without a reply returns 0 and yet leaves stored=ok, and why its frame is in
    // the expected requests, whereas a closed link leaves that list empty.
    const auto silence = [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); };
    // A damaged reply counts as none: the checksum line is logged first, then the no-reply text of
    // the method.
    const auto badsum = [](Cmd2SimTest& t) { t.Push(sim::Fault::BadChecksum); };
    // Builds a setup that replaces the simulator's answer to one request of the given command with
    // a prepared frame. The request is then not carried out: the host name set answered with
    // status 1 leaves stored=localhost.
    const auto answer = [](uint8_t cmd2, Bytes frame) {
        return [cmd2, frame](Cmd2SimTest& t) { t.AnswerOnce(cmd2, frame); };
    };
    const auto ip = Read(0x00, &CCmd2Protocol::ReadEthernetIpAddressReply);
    // Reports just the return code, as the failure cases using it check the request and the log
    // rather than the stored address.
    const auto setIp = [](Cmd2SimTest&, CCmd2Protocol& lib) {
        const uint8_t a[4] = {10, 1, 2, 3};
        return N(lib.SetEthernetIpAddress(a));
    };
    const Bytes setIpFrame = Frame(2, 0x40, 0x00, {10, 1, 2, 3});
    // The port configuration command puts "for" before its name in the texts, while the Ethernet
    // and port id commands put the name in parentheses.
    const std::string rateNoReply = Err("ERROR: Invalid (or no) response for CMD2_RS232_PORT_CONFIG !!");
    // The cases follow a call through its stages: send, missing reply, refused reply, status. A
    // NACK is logged by its reason and then again as an invalid reply, with result 0. The port id
    // travels in the Cmd3 byte, so 3 is refused as out of range while two stray data bytes are
    // accepted.
    const Case cases[] = {
        {"query send fails", close, ip, {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_ETHERNET_PORT_CONFIG command !!")}},
        {"reader: no reply", silence, ip, {kQueryIp}, "1 0 EEEEEEEE", {kNoReplyTimeout, kNoReply}},
        {"reader: checksum error is no reply", badsum, ip, {kQueryIp}, "1 0 EEEEEEEE", {kChecksumFail, kNoReply}},
        {"reader: 3 bytes", answer(0x40, Frame(5, 0x40, 0x00, {1, 2, 3})), ip, {kQueryIp}, "1 0 EEEEEEEE", {kInvalid}},
        {"reader: another item's reply", answer(0x40, Frame(5, 0x40, 0x10, {1, 2, 3, 4})), ip, {kQueryIp},
         "1 0 EEEEEEEE", {kInvalid}},
        {"reader: a NACK", [](Cmd2SimTest& t) { t.Nack(0x20); }, ip, {kQueryIp}, "1 0 EEEEEEEE",
         {NackLine(" (Invalid Access Privileges)"), kInvalid}},
        {"IP in use: 4 bytes", [](Cmd2SimTest& t) { Item(t, 0x10, {1, 2, 3, 4}); }, CurrentIp(), {Frame(4, 0x40, 0x10)},
         "1 0 EEEEEEEE dhcp=7", {kInvalid}},
        {"DNS list of 6 bytes", [](Cmd2SimTest& t) { Item(t, 0x15, {1, 2, 3, 4, 5, 6}); }, DnsList(),
         {Frame(4, 0x40, 0x15)}, "1 0 count=7 EE", {kInvalid}},
        {"MAC address of 4 bytes", [](Cmd2SimTest& t) { Item(t, 0x02, {1, 2, 3, 4}); },
         Read(0x02, &CCmd2Protocol::ReadEthernetMacAddressReply, 6), {Frame(4, 0x40, 0x02)}, "1 0 EEEEEEEEEEEE",
         {kInvalid}},
        {"host name: no reply", silence, Name(0x03, &CCmd2Protocol::ReadEthernetHostNameReply), {Frame(4, 0x40, 0x03)},
         "1 0 'untouched'", {kNoReplyTimeout, kNoReply}},

        {"set: send fails", close, setIp, {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_ETHERNET_PORT_CONFIG command !!")}},
        {"set: no reply", silence, setIp, {setIpFrame}, "0", {kNoReplyTimeout, kNoReply}},
        {"set: a non-zero status is an invalid reply", answer(0x40, Frame(3, 0x40, 4)), setIp, {setIpFrame}, "0",
         {kInvalid}},
        {"set: a query reply", answer(0x40, Frame(5, 0x40, 0)), setIp, {setIpFrame}, "0", {kInvalid}},
        {"host name refused by the projector", nullptr, SetName("bad name!"),
         {Frame(2, 0x40, 0x03, Data("bad name!"))}, "0 stored=localhost in-use=localhost",
         {Err("ERROR: Invalid response (CMD2_ETHERNET_PORT_CONFIG) -- Invalid HostName !!")}},
        {"host name: another status", answer(0x40, Frame(3, 0x40, 1)), SetName("ok"), {Frame(2, 0x40, 0x03, Data("ok"))},
         "0 stored=localhost in-use=localhost", {kInvalid}},
        {"host name: no reply", silence, SetName("ok"), {Frame(2, 0x40, 0x03, Data("ok"))},
         "0 stored=ok in-use=localhost", {kNoReplyTimeout, kNoReply}},

        {"port id: send fails, the reader is not called", close, PortId(), {}, "0 port=7",
         {kNoPort, Err("ERROR: Could not send CMD2_RS232_PORT_ID command !!")}},
        {"port id: no reply", silence, PortId(), {Frame(4, 0x41, 0)}, "0 port=7",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_RS232_PORT_ID) !!")}},
        {"port id: port 3", answer(0x41, Frame(5, 0x41, 3)), PortId(), {Frame(4, 0x41, 0)}, "0 port=7",
         {Err("ERROR: Invalid response (CMD2_RS232_PORT_ID) !!")}},
        {"port id: length not checked", answer(0x41, Frame(5, 0x41, 1, {9, 9})), PortId(), {Frame(4, 0x41, 0)},
         "1 port=1", {}},

        {"port config: send fails", close, PortConfig(0, 57600), {}, "0 line=38400",
         {kNoPort, Err("ERROR: Could not send CMD2_RS232_PORT_CONFIG command !!")}},
        {"port config: no reply", silence, PortConfig(0, 57600), {Frame(2, 0x42, 0, {1})}, "0 line=38400",
         {kNoReplyTimeout, rateNoReply}},
        {"port config: a non-zero status is an invalid reply", answer(0x42, Frame(3, 0x42, 1)), PortConfig(0, 57600),
         {Frame(2, 0x42, 0, {1})}, "0 line=38400", {Err("ERROR: Invalid response for CMD2_RS232_PORT_CONFIG !!")}},
        // Over TCP the projector only answers: the serial line keeps its rate.
        {"port config over TCP, 38400", nullptr, PortConfig(0, 38400), {Frame(2, 0x42, 0, {0})}, "1 line=38400", {}},
        {"port config over TCP, 57600", nullptr, PortConfig(1, 57600), {Frame(2, 0x42, 1, {1})}, "1 line=38400", {}},
        {"port config over TCP, 115200", nullptr, PortConfig(2, 115200),
         {Bytes{0x02, 0x42, 0x02, 0x01, 0x00, 0x02, 0x47}}, "1 line=38400", {}},
    };
    // No link is named here, so the cases run on the default one, TCP, where the serial line must
    // still read 38400 afterwards.
    for (const Case& c : cases) Run(c);
}

// ---- the rate change on the serial line ---------------------------------------------------

TEST_F(Cmd2SimTest, RateChangeIsAnsweredAtTheOldRateThenTheLineSwitches) {
    Fresh(LINK_SERIAL);
    // Makes this line the projector's port 1, so a rate change for port 1 affects the link under
    // test and one for port 0 does not.
    Sim().Update([](sim::Config& c) { c.rs232PortId = 1; });
    int port = -1;
    ASSERT_EQ(lib_->QueryRs232PortId(port), 1);
    ASSERT_EQ(port, 1);
    // Drops the port query and its answer from the records, which would otherwise stand in front
    // of the rate change in both lists compared below.
    Sim().ClearReceived();

    EXPECT_EQ(lib_->SetRs232PortConfig(port, 115200), 1);
    // The rate travels as a code in one data byte: 0 for 38400, 1 for 57600 and 2 for 115200.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(2, 0x42, 0x01, {0x02})});
    // The call returns once the answer is read, and the switch comes after that answer, so the
    // rate has to be awaited rather than read once.
    ASSERT_TRUE(WaitUntil([&] { return Sim().SerialBaud() == 115200; }));
    // The order matters: an answer written after the switch would go out at a rate the PC has not
    // yet taken up.
    EXPECT_EQ(Sim().SerialEvents(),
              (std::vector<sim::SerialEvent>{{sim::SerialEvent::Written, Frame(3, 0x42, 0x00), 0},
                                             {sim::SerialEvent::RateSwitched, {}, 115200}}));

    // The PC follows; the link works at the new rate.
    ASSERT_EQ(g_link.serialPort.SetBaudRate(115200), 1);
    uint32_t version = 0;
    // A full exchange at 115200 shows that both ends agree again.
    EXPECT_EQ(lib_->QueryVersion(1, version), 1);

    // Another of the projector's ports: answered, this line keeps its rate.
    Sim().ClearReceived();
    EXPECT_EQ(lib_->SetRs232PortConfig(0, 57600), 1);
    // A further exchange gives a late switch the chance to happen before the rate and the events
    // are checked.
    EXPECT_EQ(lib_->QueryVersion(1, version), 1);
    EXPECT_EQ(Sim().SerialBaud(), 115200);
    for (const sim::SerialEvent& e : Sim().SerialEvents()) EXPECT_EQ(e.kind, sim::SerialEvent::Written);
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
