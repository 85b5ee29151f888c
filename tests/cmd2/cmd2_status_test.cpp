// Status, version and configuration commands end to end against the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmd2/cmd2_sim_fixture.h"

namespace {

using namespace cmd2sim;

// Fill value for output arguments before a call. It shows up as 238 in decimal results and EE in
// hex ones, which means the library left the output alone. The test blocks must not contain it:
// the longest one runs from 0x80 to 0xE3.
constexpr uint8_t kUntouched = 0xEE;

// Taking an int makes a uint8_t print as a number, so an unwritten type reads "238" and not as a
// character.
std::string N(int v) { return std::to_string(v); }

// A projector with distinct values everywhere, so that every output shows where it came from.
void Distinct(Cmd2SimTest& t) {
    // Run calls this after Fresh has started a new simulator, so the values apply to one case and
    // do not leak into the next.
    t.Sim().Update([](sim::Config& c) {
        // Component 0x41 alone gets a version and a second word here. The rows that ask for
        // component 1 rely on the simulator's default version and on it having no second word.
        c.versions[0x41] = 0x01020003;
        c.versionExtras[0x41] = 0xAABBCCDD;
        // The three status blocks have different lengths, 4, 10 and 100 bytes, so the stored count
        // tells a reply cut at the capacity from one that was shorter than the buffer.
        c.systemStatus[0x00] = {1, 2, 3, 4};
        c.systemStatus[0x01] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};
        c.systemStatus[0xFF].clear();
        for (int i = 0; i < 100; ++i) c.systemStatus[0xFF].push_back(static_cast<uint8_t>(0x80 + i));
        // This replaces the whole map. The four selectors hold different values, so a getter that
        // asked for the wrong selector would return a visibly wrong type.
        c.systemConfig = {{0x00, {3}}, {0x10, {4}}, {0x20, {2}}, {0x30, {5}}};
        c.formatterType = 5;
        // Both serial numbers are exactly eight characters, the size of the readers' buffers, so
        // no padding enters the main-path results.
        c.serialNumbers = {{0x00, Data("SN-00042")}, {0x10, Data("PB-77001")}};
        c.nativeWidth = 2048;
        c.nativeHeight = 1080;
        c.modularFormatter = {3, 7};
    });
}

// GetSystemStatus into a buffer one larger than the capacity: result, stored count, and
// whether the bytes are the projector's block with nothing written beyond the count.
Call Status(uint16_t capacity) {
    return [capacity](Cmd2SimTest& t, CCmd2Protocol& lib) {
        // The extra byte catches a write one past the capacity. It also keeps the buffer non-empty
        // for capacity 0, so data() still points at a real element.
        std::vector<uint8_t> buf(capacity + 1u, kUntouched);
        // Passed by reference: it goes in as the capacity and comes back as the number of bytes
        // stored. After a failure the tables expect it unchanged, as in "0 cap=4".
        uint16_t cap = capacity;
        const int r = lib.GetSystemStatus(buf.data(), cap);
        // The state must stay in a named variable because block below is a reference into it.
        const sim::Config state = t.Sim().State();
        // Repeats the selector rule the tables expect of the library: up to 4 bytes asks 0x00, 5
        // to 68 asks 0x01, more asks 0xFF. The at() below throws if the simulator has no such
        // block, even when the call itself failed, so a case must leave that block in place.
        const uint8_t sel = capacity <= 4 ? 0x00 : capacity <= 68 ? 0x01 : 0xFF;
        const std::vector<uint8_t>& block = state.systemStatus.at(sel);
        // The length test comes first so that std::equal never reads past the end of a block
        // shorter than the reported count.
        bool copied = cap <= block.size() && std::equal(block.begin(), block.begin() + cap, buf.begin());
        bool untouched = true;
        // After a success the check starts at the stored count; after a failure it starts at 0, so
        // nothing at all may have been written. With capacity 68 and a 10-byte block, bytes 10 to
        // 68 must still hold the fill value.
        for (size_t i = r == 1 ? cap : 0; i < buf.size(); ++i) untouched = untouched && buf[i] == kUntouched;
        // The comparison is reported only for result 1, because a failed call has no stored bytes
        // to judge.
        return N(r) + " cap=" + N(cap) + (r == 1 ? (copied ? " copied" : " wrong") : "") +
               (untouched ? "" : " written-beyond");
    };
}

// Prints all four buffer bytes whatever count comes back, so "cap=1 02EEEEEE" proves that one byte
// was stored and the three after it were not touched.
Call Config(uint8_t selector) {
    return [selector](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t buf[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        uint16_t cap = 4;
        const int r = lib.GetSystemConfig(selector, buf, cap);
        return N(r) + " cap=" + N(cap) + " " + Hex(buf, 4);
    };
}

using TypeRead = int (CCmd2Protocol::*)(uint8_t&);
// The four board and formatter getters share one signature, so a member pointer lets a single
// helper drive them all. A failure reads "0 type=238", which shows the output was not written.
Call Type(TypeRead read) {
    return [read](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t type = kUntouched;
        const int r = (lib.*read)(type);
        return N(r) + " type=" + N(type);
    };
}

// Sends the query and reads the reply as two separate library calls, printing both results. The
// reader must get the same component as the sender.
Call VersionEx(int component) {
    return [component](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint32_t version = 0xDEADBEEF, extra = 0xDEADBEEF;
        // 7 is neither of the values the reader stores in the tables, 0 or 1, so has=7 in a result
        // means the flag was never set.
        int has = 7;
        const int s = lib.SendVersionItem(component, 1);
        const int r = lib.ReadVersionItemReplyEx(component, version, extra, has);
        char b[64];
        // %08X keeps leading zeros, so 0x01020003 prints as 01020003. The longest expected text,
        // with a negative result, is well under 64 characters.
        std::snprintf(b, sizeof b, "%d %d v=%08X extra=%08X has=%d", s, r, version, extra, has);
        return std::string(b);
    };
}

// Stops after a failed send, since there is no reply to wait for. Such a case therefore yields the
// send result alone, "-2", with no value part.
Call FormatterSelect() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t value = kUntouched;
        const int s = lib.SendFormatterTypeSelect(1);
        if (s != 1) return N(s);
        const int r = lib.ReadFormatterTypeSelectReply(value);
        return N(s) + " " + N(r) + " value=" + N(value);
    };
}

// Both outputs start at 238, so the "0,0" expected after a failed read proves that the library
// zeroed them, unlike the other readers here, which leave their outputs alone on failure.
Call Modular() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t first = kUntouched, second = kUntouched;
        const int s = lib.SendModularFormatterConfiguration(1);
        if (s != 1) return N(s);
        const int r = lib.ReadModularFormatterConfigurationReply(first, second);
        return N(s) + " " + N(r) + " " + N(first) + "," + N(second);
    };
}

// Both sizes start at 1, so "1x1" means nothing was stored. The reply carries width then height,
// low byte first: 00 08 70 04 gives 0x0800 = 2048 and 0x0470 = 1136.
Call Native() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint16_t w = 1, h = 1;
        const int s = lib.SendNativeArraySize(1);
        const int r = lib.ReadNativeArraySizeReply(w, h);
        return N(s) + " " + N(r) + " " + N(w) + "x" + N(h);
    };
}

// The buffer is printed even when the send fails, to show that it was not touched. The reader gets
// the board too, because a reply for another board must be refused.
Call Serial(int board) {
    return [board](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t sn[8];
        std::fill(std::begin(sn), std::end(sn), kUntouched);
        const int s = lib.SendSerialNumber(board, 1);
        if (s != 1) return N(s) + " " + Hex(sn, 8);
        const int r = lib.ReadSerialNumberReply(board, sn);
        return N(s) + " " + N(r) + " " + Hex(sn, 8);
    };
}

// The leading space belongs to the text, as NackLine appends the reasons directly to its message.
// In the tables below, reason 0x20 gives the access text, 0x04 the function text and 0x01 the busy
// text.
const std::string kNackAccess = NackLine(" (Invalid Access Privileges)");
const std::string kNackFunction = NackLine(" (Function Not Available)");
const std::string kNackBusy = NackLine(" (System Busy)");

// ---- every method's main path, on TCP and on the pseudo-terminal --------------------------

class StatusFamily : public Cmd2SimTest, public ::testing::WithParamInterface<int> {};

// The whole table runs once per link type with identical expectations, so requests, results and
// log lines must not depend on the transport.
TEST_P(StatusFamily, MethodsSendTheirRequestAndDecodeTheReply) {
    // In the expected requests, type 4 reads a value and type 2 sets one; the replies built in the
    // failure table use 5 and 3 for the same two. An empty last list is a requirement too: the
    // call must log nothing.
    const Case cases[] = {
        {"status capacity 4 asks the short block", Distinct, Status(4), {Frame(4, 0x60, 0x00)}, "1 cap=4 copied", {}},
        {"status capacity 0", Distinct, Status(0), {Frame(4, 0x60, 0x00)}, "1 cap=0 copied", {}},
        {"status capacity 5 asks the standard block", Distinct, Status(5), {Frame(4, 0x60, 0x01)}, "1 cap=5 copied", {}},
        {"status capacity 68: a 10-byte block is stored whole", Distinct, Status(68), {Frame(4, 0x60, 0x01)},
         "1 cap=10 copied", {}},
        {"status capacity 69 asks the extended block and stores up to the capacity", Distinct, Status(69),
         {Frame(4, 0x60, 0xFF)}, "1 cap=69 copied", {}},
        {"status capacity 500: the whole extended block", Distinct, Status(500), {Frame(4, 0x60, 0xFF)},
         "1 cap=100 copied", {}},
        {"version with a second word", Distinct, VersionEx(0x41), {Frame(4, 0x62, 0x41)},
         "1 1 v=01020003 extra=AABBCCDD has=1", {}},
        {"version without a second word leaves extra alone", Distinct, VersionEx(1), {Frame(4, 0x62, 0x01)},
         "1 1 v=08000092 extra=DEADBEEF has=0", {}},
        {"version item reply",
         Distinct,
         [](Cmd2SimTest&, CCmd2Protocol& lib) {
             // Uses the reader that returns the version word without the second one, although 0x41
             // has one in this state; the extra word must neither fail the call nor log anything.
             uint32_t v = 0;
             const int s = lib.SendVersionItem(0x41, 1);
             const int r = lib.ReadVersionItemReply(0x41, v);
             // The word is split from the high byte down, so the text reads in the same order as
             // the number.
             return N(s) + " " + N(r) + " " + Hex({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
         },
         {Frame(4, 0x62, 0x41)},
         "1 1 01020003",
         {}},
        {"system config stores one byte", Distinct, Config(0x20), {Frame(4, 0x68, 0x20)}, "1 cap=1 02EEEEEE", {}},
        {"interface board type", Distinct, Type(&CCmd2Protocol::GetInterfaceBoardType), {Frame(4, 0x68, 0x00)},
         "1 type=3", {}},
        {"processor board type", Distinct, Type(&CCmd2Protocol::GetProcessorBoardType), {Frame(4, 0x68, 0x10)},
         "1 type=4", {}},
        {"formatter-interface board type", Distinct, Type(&CCmd2Protocol::GetFmtInterfaceBoardType),
         {Frame(4, 0x68, 0x20)}, "1 type=2", {}},
        {"formatter type", Distinct, Type(&CCmd2Protocol::GetFormatterType), {Frame(4, 0x68, 0x30)}, "1 type=5", {}},
        {"formatter type select", Distinct, FormatterSelect(), {Frame(4, 0x93, 0x00)}, "1 1 value=5", {}},
        {"serial numbers of both boards, pipelined",
         Distinct,
         [](Cmd2SimTest&, CCmd2Protocol& lib) {
             // Both requests go out before either reply is read, so the two replies must be
             // matched to their boards in the order sent. The "1111" is the two send results
             // followed by the two read results.
             uint8_t a[8] = {}, b[8] = {};
             const int s1 = lib.SendSerialNumber(kSerialNumberInterfaceBoard, 1);
             const int s2 = lib.SendSerialNumber(kSerialNumberProcessorBoard, 0);
             const int r1 = lib.ReadSerialNumberReply(kSerialNumberInterfaceBoard, a);
             const int r2 = lib.ReadSerialNumberReply(kSerialNumberProcessorBoard, b);
             // The buffers are full and have no terminator, so the strings are built from explicit
             // ranges.
             return N(s1) + N(s2) + N(r1) + N(r2) + " " + std::string(a, a + 8) + " " + std::string(b, b + 8);
         },
         {Frame(4, 0x67, 0x00), Frame(4, 0x67, 0x10)},
         "1111 SN-00042 PB-77001",
         {}},
        {"modular formatter configuration", Distinct, Modular(), {Frame(4, 0x94, 0x00)}, "1 1 3,7", {}},
        {"modular formatter configuration set, then read back",
         Distinct,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // Reading back on the same link shows that the simulator took the new pair: the
             // answer is 9,1 and not the 3,7 it started with. The one expected log line comes from
             // the set.
             const int r = lib.SetModularFormatterConfiguration(9, 1);
             return N(r) + " " + Modular()(t, lib);
         },
         {Frame(2, 0x94, 0x00, {9, 1}), Frame(4, 0x94, 0x00)},
         "1 1 1 9,1",
         {"CMD2_MODULAR_FORMATTER_CONFIGURATION command succeeded"}},
        {"native array size", Distinct, Native(), {Frame(4, 0x15, 0x00)}, "1 1 2048x1080", {}},
    };
    for (const Case& c : cases) Run(c, GetParam());
}

// The generator supplies the test name suffix, which must be unique within the suite. Everything
// but LINK_TCP is named Serial, so a third link type would need its own name here.
INSTANTIATE_TEST_SUITE_P(Links, StatusFamily, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

// ---- the board-type fallbacks of projectors that refuse a selector ------------------------

void Selector(Cmd2SimTest& t, uint8_t selector, sim::SystemConfigAnswer answer) {
    // Changes the answer of one selector and leaves the others at the simulator's defaults.
    t.Sim().Update([&](sim::Config& c) { c.systemConfig[selector] = answer; });
}
// With nack 0 the formatter-type query is answered with the type; otherwise it is refused with
// that reason, and the type given is not seen by the caller.
void Formatter(Cmd2SimTest& t, uint8_t type, uint8_t nack = 0) {
    t.Sim().Update([&](sim::Config& c) {
        c.formatterType = type;
        c.formatterTypeNack = nack;
    });
}
// Without the short block the simulator refuses the status probe as function not available, which
// is how the rows below make the probe fail.
void NoStatus(Cmd2SimTest& t) {
    t.Sim().Update([](sim::Config& c) { c.systemStatus.erase(0x00); });
}
// The 9 is a marker: no row expects type=9, so seeing it would mean a value was taken from an
// answer that should have been rejected.
sim::SystemConfigAnswer Refused(uint8_t nack) { return {9, nack, false}; }
// No refusal here, but a reply the library rejects as invalid. It keeps the fallbacks for a bad
// reply apart from those for a NACK.
const sim::SystemConfigAnswer kWrongCmd3{9, 0, true};

// The request list of each row shows the path a getter took. Access refused leads to a status
// probe to see whether the projector still answers; an invalid reply skips the probe; function not
// available or no reply ends the call with 0 and the output untouched.
TEST_F(Cmd2SimTest, BoardTypeFallbacks) {
    // Here an invalid reply counts as type 0 with result 1, whereas the processor getter below
    // fails on the same reply.
    const auto interface = Type(&CCmd2Protocol::GetInterfaceBoardType);
    const auto processor = Type(&CCmd2Protocol::GetProcessorBoardType);
    const auto fmtInterface = Type(&CCmd2Protocol::GetFmtInterfaceBoardType);
    // Same fallback requests as the formatter-interface getter, but the formatter byte is returned
    // as it is: 5 stays 5 and 6 stays 6.
    const auto formatter = Type(&CCmd2Protocol::GetFormatterType);
    // The probe is the same request as a status read of capacity 4. Rows list the requests in the
    // order sent, so a probe after the formatter query would fail the comparison.
    const Bytes probe = Frame(4, 0x60, 0x00), select = Frame(4, 0x93, 0x00);
    // Log lines are compared exactly, and "Invalid response" differs from the "Invalid (or no)
    // response" used when nothing usable arrived. The wording thus shows which branch ran.
    const std::string invalidConfig = Err("ERROR: Invalid response (CMD2_SYSTEM_CONFIG) !!");
    const std::string invalidStatus = Err("ERROR: Invalid response (CMD2_SYSTEM_STATUS) !!");
    const Case cases[] = {
        // interface board (0x00)
        {"interface: access refused, projector still answers: type 0",
         [](Cmd2SimTest& t) { Selector(t, 0x00, Refused(0x20)); }, interface, {Frame(4, 0x68, 0x00), probe},
         "1 type=0", {kNackAccess}},
        {"interface: access refused and the status probe fails",
         [](Cmd2SimTest& t) { Selector(t, 0x00, Refused(0x20)); NoStatus(t); }, interface,
         {Frame(4, 0x68, 0x00), probe}, "0 type=238", {kNackAccess, kNackFunction, invalidStatus}},
        {"interface: an invalid reply reads as type 0",
         [](Cmd2SimTest& t) { Selector(t, 0x00, kWrongCmd3); }, interface, {Frame(4, 0x68, 0x00)}, "1 type=0",
         {invalidConfig}},
        {"interface: function not available",
         [](Cmd2SimTest& t) { Selector(t, 0x00, Refused(0x04)); }, interface, {Frame(4, 0x68, 0x00)},
         "0 type=238", {kNackFunction}},
        // processor board (0x10)
        {"processor: access refused, projector still answers: type 0",
         [](Cmd2SimTest& t) { Selector(t, 0x10, Refused(0x20)); }, processor, {Frame(4, 0x68, 0x10), probe},
         "1 type=0", {kNackAccess}},
        {"processor: an invalid reply fails",
         [](Cmd2SimTest& t) { Selector(t, 0x10, kWrongCmd3); }, processor, {Frame(4, 0x68, 0x10)}, "0 type=238",
         {invalidConfig}},
        // formatter-interface board (0x20)
        {"formatter interface: access refused, formatter 5 means a board: type 1",
         [](Cmd2SimTest& t) { Selector(t, 0x20, Refused(0x20)); Formatter(t, 5); }, fmtInterface,
         {Frame(4, 0x68, 0x20), probe, select}, "1 type=1", {kNackAccess}},
        {"formatter interface: access refused, formatter 0: type 0",
         [](Cmd2SimTest& t) { Selector(t, 0x20, Refused(0x20)); Formatter(t, 0); }, fmtInterface,
         {Frame(4, 0x68, 0x20), probe, select}, "1 type=0", {kNackAccess}},
        {"formatter interface: access refused and the probe fails: formatter not asked",
         [](Cmd2SimTest& t) { Selector(t, 0x20, Refused(0x20)); NoStatus(t); }, fmtInterface,
         {Frame(4, 0x68, 0x20), probe}, "0 type=238", {kNackAccess, kNackFunction, invalidStatus}},
        {"formatter interface: invalid reply, no probe, formatter refused (busy) reads as 0",
         [](Cmd2SimTest& t) { Selector(t, 0x20, kWrongCmd3); Formatter(t, 5, 0x01); }, fmtInterface,
         {Frame(4, 0x68, 0x20), select}, "1 type=0", {invalidConfig, kNackBusy}},
        {"formatter interface: function not available",
         [](Cmd2SimTest& t) { Selector(t, 0x20, Refused(0x04)); }, fmtInterface, {Frame(4, 0x68, 0x20)},
         "0 type=238", {kNackFunction}},
        // formatter type (0x30)
        {"formatter: access refused: the formatter-type byte itself",
         [](Cmd2SimTest& t) { Selector(t, 0x30, Refused(0x20)); Formatter(t, 5); }, formatter,
         {Frame(4, 0x68, 0x30), probe, select}, "1 type=5", {kNackAccess}},
        {"formatter: invalid reply: the formatter-type byte without a probe",
         [](Cmd2SimTest& t) { Selector(t, 0x30, kWrongCmd3); Formatter(t, 6); }, formatter,
         {Frame(4, 0x68, 0x30), select}, "1 type=6", {invalidConfig}},
        {"formatter: function not available",
         [](Cmd2SimTest& t) { Selector(t, 0x30, Refused(0x04)); }, formatter, {Frame(4, 0x68, 0x30)}, "0 type=238",
         {kNackFunction}},
        {"formatter: no reply",
         [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); }, formatter, {Frame(4, 0x68, 0x30)}, "0 type=238",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_SYSTEM_CONFIG) !!")}},
    };
    // Each row gets its own simulator, so a refused selector or erased block cannot affect the
    // next one and rows may be reordered.
    for (const Case& c : cases) Run(c);
}

// ---- failures: send, no reply, invalid reply, refusals, with each method's texts and codes --

TEST_F(Cmd2SimTest, StatusFamilyFailures) {
    // The simulator keeps running, so its request record can still be read and must be empty. The
    // link logs its own line first, then the method adds the name of its command.
    const auto close = [](Cmd2SimTest& t) { t.CloseLink(); };
    // The fault is queued before the call and hits its first request. The simulator still records
    // that request, so these rows expect it in the list although no answer came.
    const auto silence = [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); };
    // A damaged reply gives the same result and the same method text as no reply; only the first
    // log line, written by the link, tells them apart.
    const auto badsum = [](Cmd2SimTest& t) { t.Push(sim::Fault::BadChecksum); };
    // The frame is captured by value because the handler uses it later, during the call. Only
    // type, cmd2, cmd3 and data are taken from it, so these rows test well-formed replies with the
    // wrong content.
    const auto answer = [](uint8_t cmd2, Bytes frame) {
        return [cmd2, frame](Cmd2SimTest& t) { t.AnswerOnce(cmd2, frame); };
    };
    // The reason is a set of bits: 0x24 is 0x20 and 0x04 together and logs both texts.
    const auto nack = [](uint8_t reason) { return [reason](Cmd2SimTest& t) { t.Nack(reason); }; };
    const std::string statusNoReply = Err("ERROR: Invalid (or no) response (CMD2_SYSTEM_STATUS) !!");
    const std::string configInvalid = Err("ERROR: Invalid response (CMD2_SYSTEM_CONFIG) !!");
    const std::string fmtNoReply = Err("ERROR: Invalid (or no) response (CMD2_FORMATTER_TYPE_SELECT) !!");
    // The modular texts put "for" before the command name where the others use parentheses. They
    // are matched exactly, so they cannot share a pattern with the rest.
    const std::string modNoReply = Err("ERROR: Invalid (or no) response for CMD2_MODULAR_FORMATTER_CONFIGURATION !!");
    const std::string modInvalid = Err("ERROR: Invalid response for CMD2_MODULAR_FORMATTER_CONFIGURATION !!");
    // Expected for replies of 0 and 6 bytes. Lengths 4, 8 and 12 pass, and of 12 bytes only the
    // first two words count, low byte first: 1,2,3,4 becomes 04030201.
    const std::string sizeText = Err("ERROR: Invalid response (size) (CMD2_VERSION) !!");
    const Bytes status = Frame(4, 0x60, 0x00), config = Frame(4, 0x68, 0x00);
    // GetSystemConfig has distinct codes that the board getters build on: -2 for a failed send or
    // no reply, -1 for an invalid reply, -3 for access refused, -4 for function not available.
    // Both NACK bits at once match neither single reason and give -1. A null arrangement is
    // allowed, as Run skips it.
    const Case cases[] = {
        {"status: send fails", close, Status(4), {}, "0 cap=4",
         {kNoPort, Err("ERROR: Could not send CMD2_SYSTEM_STATUS command !!")}},
        {"status: no reply", silence, Status(4), {status}, "0 cap=4", {kNoReplyTimeout, statusNoReply}},
        {"status: checksum error is no reply", badsum, Status(4), {status}, "0 cap=4", {kChecksumFail, statusNoReply}},
        {"status: other selector in the reply", answer(0x60, Frame(5, 0x60, 0x01, {1})), Status(4), {status},
         "0 cap=4", {Err("ERROR: Invalid response (CMD2_SYSTEM_STATUS) !!")}},
        {"status: a set reply", answer(0x60, Frame(3, 0x60, 0x00)), Status(4), {status}, "0 cap=4",
         {Err("ERROR: Invalid response (CMD2_SYSTEM_STATUS) !!")}},

        {"config: send fails: -2", close, Config(0x00), {}, "-2 cap=4 EEEEEEEE",
         {kNoPort, Err("ERROR: Could not send CMD2_SYSTEM_CONFIG command !!")}},
        {"config: no reply: -2", silence, Config(0x00), {config}, "-2 cap=4 EEEEEEEE",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_SYSTEM_CONFIG) !!")}},
        {"config: other selector in the reply: -1", answer(0x68, Frame(5, 0x68, 0x10, {1})), Config(0x00), {config},
         "-1 cap=4 EEEEEEEE", {configInvalid}},
        {"config: NACK access privileges: -3, silent", nack(0x20), Config(0x00), {config}, "-3 cap=4 EEEEEEEE",
         {kNackAccess}},
        {"config: NACK function not available: -4, silent", nack(0x04), Config(0x00), {config},
         "-4 cap=4 EEEEEEEE", {kNackFunction}},
        {"config: NACK with both bits is invalid", nack(0x24), Config(0x00), {config}, "-1 cap=4 EEEEEEEE",
         {NackLine(" (Function Not Available) (Invalid Access Privileges)"), configInvalid}},

        {"version ex: 6 bytes", answer(0x62, Frame(5, 0x62, 0x41, {1, 2, 3, 4, 5, 6})), VersionEx(0x41),
         {Frame(4, 0x62, 0x41)}, "1 0 v=DEADBEEF extra=DEADBEEF has=7", {sizeText}},
        {"version ex: no data", answer(0x62, Frame(5, 0x62, 0x41)), VersionEx(0x41), {Frame(4, 0x62, 0x41)},
         "1 0 v=DEADBEEF extra=DEADBEEF has=7", {sizeText}},
        {"version ex: 12 bytes carry the same two words first",
         answer(0x62, Frame(5, 0x62, 0x41, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), VersionEx(0x41),
         {Frame(4, 0x62, 0x41)}, "1 1 v=04030201 extra=08070605 has=1", {}},
        {"version ex: access refused: -3", nack(0x20), VersionEx(0x41), {Frame(4, 0x62, 0x41)},
         "1 -3 v=DEADBEEF extra=DEADBEEF has=7", {kNackAccess}},
        {"version ex: unknown component: -4", nullptr, VersionEx(0x77), {Frame(4, 0x62, 0x77)},
         "1 -4 v=DEADBEEF extra=DEADBEEF has=7", {kNackFunction}},

        {"formatter select: send fails: -2", close, FormatterSelect(), {}, "-2",
         {kNoPort, Err("ERROR: Could not send CMD2_FORMATTER_TYPE_SELECT command !!")}},
        {"formatter select: no reply: -2", silence, FormatterSelect(), {Frame(4, 0x93, 0)}, "1 -2 value=238",
         {kNoReplyTimeout, fmtNoReply}},
        {"formatter select: checksum error: -2", badsum, FormatterSelect(), {Frame(4, 0x93, 0)}, "1 -2 value=238",
         {kChecksumFail, fmtNoReply}},
        {"formatter select: Cmd3 not 0: -1", answer(0x93, Frame(5, 0x93, 1, {5})), FormatterSelect(),
         {Frame(4, 0x93, 0)}, "1 -1 value=238", {Err("ERROR: Invalid response (CMD2_FORMATTER_TYPE_SELECT) !!")}},
        {"formatter select: any NACK reads as type 0", nack(0x20), FormatterSelect(), {Frame(4, 0x93, 0)},
         "1 1 value=0", {kNackAccess}},

        {"modular: send fails", close, Modular(), {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_MODULAR_FORMATTER_CONFIGURATION command !!")}},
        {"modular: no reply zeroes both outputs", silence, Modular(), {Frame(4, 0x94, 0)}, "1 0 0,0",
         {kNoReplyTimeout, modNoReply}},
        {"modular: invalid reply zeroes both outputs", answer(0x94, Frame(5, 0x94, 2, {3, 7})), Modular(),
         {Frame(4, 0x94, 0)}, "1 0 0,0", {modInvalid}},
        {"modular set: a non-zero status is an invalid reply", answer(0x94, Frame(3, 0x94, 1)),
         [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetModularFormatterConfiguration(1, 2)); },
         {Frame(2, 0x94, 0, {1, 2})}, "0", {modInvalid}},
        {"modular set: no reply", silence,
         [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetModularFormatterConfiguration(1, 2)); },
         {Frame(2, 0x94, 0, {1, 2})}, "0", {kNoReplyTimeout, modNoReply}},

        {"native size: 3 bytes", answer(0x15, Frame(5, 0x15, 0, {1, 2, 3})), Native(), {Frame(4, 0x15, 0)},
         "1 0 1x1", {Err("ERROR: Invalid response (CMD2_NATIVE_ARRAY_SIZE) !!")}},
        {"native size: Cmd3 is not checked", answer(0x15, Frame(5, 0x15, 9, {0x00, 0x08, 0x70, 0x04})), Native(),
         {Frame(4, 0x15, 0)}, "1 1 2048x1136", {}},
        {"serial number: another board's reply", answer(0x67, Frame(5, 0x67, 0x10, Bytes(8, 0x31))), Serial(0),
         {Frame(4, 0x67, 0)}, "1 0 EEEEEEEEEEEEEEEE", {Err("ERROR: Invalid response (CMD2_SERIAL_NUMBER) !!")}},
        {"serial number: send fails", close, Serial(0), {}, "0 EEEEEEEEEEEEEEEE",
         {kNoPort, Err("ERROR: Could not send CMD2_SERIAL_NUMBER command !!")}},
    };
    // Run opens the link anew for each row, so a row that closed it does not spoil those after it.
    for (const Case& c : cases) Run(c);
}

// ---- readers that do not check the length: bytes beyond L read as zero ----------------------

TEST_F(Cmd2SimTest, ShortRepliesReadAsZeroBeyondTheirLength) {
    // Both calls of a row must share one simulator and link: the longer first reply leaves bytes
    // that a careless reader would return again after the shorter second one. Short replies still
    // count as success, with result 1 and no log line.
    const Case cases[] = {
        {"serial number of 3 bytes after one of 8",
         [](Cmd2SimTest& t) { Distinct(t); },
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // The first read returns all eight bytes, "SN-00042", as 534E2D3030303432.
             const std::string full = Serial(0)(t, lib);
             // The second reply has three bytes, so the result must be 414243 and five zero bytes.
             // An ending of 3030303432 would be left over from the first reply, and EE would mean
             // the bytes were never stored.
             t.Sim().Update([](sim::Config& c) { c.serialNumbers[0] = Data("ABC"); });
             return full + " | " + Serial(0)(t, lib);
         },
         {Frame(4, 0x67, 0), Frame(4, 0x67, 0)},
         "1 1 534E2D3030303432 | 1 1 4142430000000000",
         {}},
        {"modular configuration of 1 byte after one of 2",
         Distinct,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // Gives 3,7 and so leaves a non-zero second byte behind for the next read to get
             // wrong.
             const std::string full = Modular()(t, lib);
             // With one byte in the reply the second output must be 0, neither the earlier 7 nor
             // the 238 it was filled with.
             t.Sim().Update([](sim::Config& c) { c.modularFormatter = {9}; });
             return full + " | " + Modular()(t, lib);
         },
         {Frame(4, 0x94, 0), Frame(4, 0x94, 0)},
         "1 1 3,7 | 1 1 9,0",
         {}},
        {"formatter type select without data after a type",
         Distinct,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             const std::string full = FormatterSelect()(t, lib);
             // Installed after the first call, which must still get the built-in answer 5. The new
             // reply has no data, so the value must read as 0.
             t.AnswerOnce(0x93, Frame(5, 0x93, 0));
             return full + " | " + FormatterSelect()(t, lib);
         },
         {Frame(4, 0x93, 0), Frame(4, 0x93, 0)},
         "1 1 value=5 | 1 1 value=0",
         {}},
        {"interface board type without data after a type",
         Distinct,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // The same call object is used twice, and each use starts again from the fill value.
             // An empty reply is a valid type 0 here, not a reason to fall back: the row expects
             // two config requests and no probe.
             const auto read = Type(&CCmd2Protocol::GetInterfaceBoardType);
             const std::string full = read(t, lib);
             t.AnswerOnce(0x68, Frame(5, 0x68, 0));
             return full + " | " + read(t, lib);
         },
         {Frame(4, 0x68, 0), Frame(4, 0x68, 0)},
         "1 type=3 | 1 type=0",
         {}},
    };
    for (const Case& c : cases) Run(c);
}

}  // namespace
