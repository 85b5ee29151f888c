// Test patterns, compositing, fades, overlay planes, 3D, scalar calibration and sequence sets end
// to end against the simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/headless/test_driver.h"
#include "linkui/progress_dlg.h"
#include "tests/cmd2/cmd2_sim_fixture.h"
#include "tests/link/link_ui_support.h"

namespace {

using namespace cmd2sim;

// These small formatters let a call flatten its return codes and outputs into one text, so a table
// row can state the expected outcome as a single string such as "1 1 2".
std::string N(int v) { return std::to_string(v); }
// The format must take one double. Frequencies use the default two decimals, while scalars pass
// "%.5f" because the smallest step, 1/65536 or about 0.0000153, would print as 0.00 with two but
// shows as 0.00002 with five. The text is cut to the 32-byte buffer if it would be longer.
std::string F(double v, const char* format = "%.2f") {
    char b[32];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// The pattern shown, as the reader reports it; outputs start as markers.
Call Pattern() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // The start values are ones that no expected good reply contains, so a result shows which
        // outputs the reader wrote. A reply for a pattern switched off sets the mode but leaves
        // the other two alone, giving "mode=0 -1.00Hz 'untouched'".
        int mode = 77;
        float frequency = -1;
        CString name = "untouched";
        const int s = lib.SendTestPatternEnable(1);
        // Without a request on its way there is no reply to wait for, so a failed send ends the
        // call and its code is the whole text.
        if (s != 1) return N(s);
        const int r = lib.ReadTestPatternEnableReply(mode, frequency, name);
        return N(s) + " " + N(r) + " mode=" + N(mode) + " " + F(frequency) + "Hz '" + name + "'";
    };
}
// A pattern switched (no indicator), then the pattern read back.
Call Show(int mode, float hz, const CString& name = "") {
    // The lambda runs after Show has returned, so it must hold copies; capturing the name by
    // reference could leave it pointing at a destroyed temporary.
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        // The set is finished in its own statement because C++ does not fix the order in which the
        // operands of + are evaluated. Its code does not gate the read: after a failed set the
        // query still goes out, so such a row expects both requests and a text like "0 | 1 0
        // mode=77 ...".
        const std::string set = N(lib.SetTestPatternEnable(mode, hz, name, nullptr));
        return set + " | " + Pattern()(t, lib);
    };
}

using ByteReader = int (CCmd2Protocol::*)(int&);
using Sender = int (CCmd2Protocol::*)(int);
// Takes the send and read methods as member pointers, so the queries that answer with one byte
// share a single body. The pair must belong to the same command, since nothing here checks that
// they match. The value starts at 77, which stays visible when the reader refuses a reply: "1 0
// 77" means sent, refused, output not touched.
Call Byte(Sender send, ByteReader read) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        int value = 77;
        const int s = (lib.*send)(1);
        if (s != 1) return N(s);
        const int r = (lib.*read)(value);
        return N(s) + " " + N(r) + " " + N(value);
    };
}
// The plane goes out as Cmd3 and is also handed to the reader, which compares it with the reply:
// when plane 1 is asked and plane 0 answers, the result is 0 and both outputs keep 77. Column and
// row are signed, so -5 comes back as -5 and not as 65531.
Call ViewPort(int plane) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        int column = 77, row = 77;
        const int s = lib.SendViewPortControl(plane, 1);
        const int r = lib.ReadViewPortControlReply(plane, column, row);
        return N(s) + " " + N(r) + " " + N(column) + "," + N(row);
    };
}
// The reader judges the value as well as the shape of the reply: mode 3 is accepted, while mode 4
// gives 0 and leaves the 77 in place.
Call Overlay(int plane) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        int mode = 77;
        const int s = lib.SendOverlayFrameBufferControl(plane, 1);
        const int r = lib.ReadOverlayFrameBufferControlReply(plane, mode);
        return N(s) + " " + N(r) + " " + N(mode);
    };
}
// Query3dControl sends and reads in one call, so there is one code instead of two. A request that
// could not be sent and a malformed reply both give 0; the expected frames and log lines tell them
// apart. The 0xEE filling shows that none of the four bytes is written on failure.
Call Config3d() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t b[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const int r = lib.Query3dControl(b[0], b[1], b[2], b[3]);
        return N(r) + " " + Hex(b, 4);
    };
}
// Both values are 16 bits with the low byte first: 800 is 0x0320 and travels as 20 03. The reply
// holds two such numbers, the stored setting and the actual dark time, so a reply of two bytes is
// refused and both outputs keep their 7.
Call DarkTime() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint16_t setting = 7, actual = 7;
        const int r = lib.Query3dDarkTimeAdjustment(setting, actual);
        return N(r) + " " + N(setting) + "," + N(actual);
    };
}
// The outputs must be signed 16-bit numbers: -100 travels as 9C FF and -32768, the lowest value
// the type holds, as 00 80. A fifth reply byte is ignored here, so {1, 0, 2, 0, 9} still reads as
// 1 and 2.
Call Delay() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        int16_t delay = 7, phase = 7;
        const int r = lib.Query3dLrOutputReferenceDelay(delay, phase);
        return N(r) + " " + N(delay) + "," + N(phase);
    };
}
Call Scalar(int index) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // A valid scalar lies between 0 and 1, so -1 cannot be mistaken for a decoded value.
        float value = -1;
        const int s = lib.SendScalarCalibration(index, 1);
        if (s != 1) return N(s);
        const int r = lib.ReadScalarCalibrationReply(index, value);
        return N(s) + " " + N(r) + " " + F(value, "%.5f");
    };
}
// A scalar set, then the raw fraction the projector holds.
Call SetScalar(int index, float value) {
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        // A scalar travels as a 16-bit count of 1/65536 steps: 0.9 * 65536 is 58982.4, sent as
        // 58982, or 66 E6 with the low byte first. A value of 1.0 would need 65536, which does not
        // fit, so it is sent as 0 and the reader turns 0 back into 1.0.
        const int r = lib.SetScalarCalibration(index, value);
        // The raw number comes from the simulator's state because the printed float hides
        // rounding. It also shows whether a failed set took effect: with the reply withheld, 0.5
        // gives -2 but raw=32768, while a refused set leaves raw=0. The mask keeps the subscript
        // within the four entries.
        return N(r) + " raw=" + N(t.Sim().State().scalarCalibration[static_cast<size_t>(index & 3)]);
    };
}
// The reader fills all five bytes or none. A reply of four bytes, or a full one with a nonzero
// status in Cmd3, leaves the 0xEE markers. Choosing cinema set 3 turns "0001020102" into
// "0001030103", so the choice shows in the third and fifth bytes.
Call Selection() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t sel[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        const int s = lib.SendSequenceSetSelect(1);
        const int r = lib.ReadSequenceSetSelectReply(sel);
        return N(s) + " " + N(r) + " " + Hex(sel, 5);
    };
}
// The index travels in the data and not in Cmd3, and the reader checks that the answer is for the
// set asked: a reply of seventeen bytes of value 4 is refused when set 5 was requested, and the
// sixteen output bytes keep their markers.
Call Descriptor(int index) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t d[16];
        std::fill(std::begin(d), std::end(d), 0xEE);
        const int s = lib.SendSequenceSetData(index, 1);
        const int r = lib.ReadSequenceSetDataReply(index, d);
        return N(s) + " " + N(r) + " " + Hex(d, 16);
    };
}
// A message the Test page builds itself.
Call PageSet(uint8_t cmd2, uint8_t cmd3, Bytes data) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        CProjMsg m;
        m.m_type = MSG_TYPE_SET;
        m.m_cmd2 = cmd2;
        m.m_cmd3 = cmd3;
        m.SetData(data.data(), static_cast<uint16_t>(data.size()));
        const int r = lib.Transact(&m, 4000);
        // Transact overwrites the message with the reply, so m_cmd3 now holds the projector's
        // status and no longer the value set above: a set for plane 1 that succeeds prints
        // status=0. The return code alone is not enough, since an exchange the projector refuses
        // still returns 1, as in "1 status=1".
        return N(r) + " status=" + N(m.m_cmd3);
    };
}

// These calls hold no state between runs, so the tables can use them repeatedly. They are built at
// program start, in the order written, and need nothing but Byte from above.
const auto kComposite = Byte(&CCmd2Protocol::SendCompositeControl, &CCmd2Protocol::ReadCompositeControlReply);
const auto kFadeA = Byte(&CCmd2Protocol::SendFadeA, &CCmd2Protocol::ReadFadeAReply);
const auto kFadeB = Byte(&CCmd2Protocol::SendFadeB, &CCmd2Protocol::ReadFadeBReply);
const auto kAvailable = Byte(&CCmd2Protocol::SendSequenceSetsAvailable, &CCmd2Protocol::ReadSequenceSetsAvailableReply);
const std::string kCompleted = "CMD2_TEST_PATTERN_ENABLE command completed";
// The first argument of Frame is the message type: 2 for a set and 4 for a query in the expected
// requests, 3 for a set's status and 5 for a query's data in the prepared replies.
const Bytes kQueryPattern = Frame(4, 0x11, 0);

// ---- every method's main path, on TCP and on the pseudo-terminal --------------------------

class PatternFamily : public Cmd2SimTest, public ::testing::WithParamInterface<int> {};

TEST_P(PatternFamily, MethodsSendTheirRequestAndDecodeTheReply) {
    // A row gives its name, a preparation step or nullptr, the call, the requests expected on the
    // wire, the result text and the log lines. Frequencies go out in hundredths of a hertz, low
    // byte first: 59.94 Hz is 5994, or 6A 17. The nearest float lies just below 59.94, so cutting
    // off the exact product would give 5993. A name of 118 characters with the two frequency bytes
    // makes 120 bytes of data. The row for scalar 1.0 starts from a stored 5, so raw=0 proves that
    // the set arrived.
    const Case cases[] = {
        {"calibration pattern 0x21 at 24 Hz: 2400 in two bytes", nullptr, Show(0x21, 24.0f),
         {Frame(2, 0x11, 0x21, {0x60, 0x09}), kQueryPattern}, "1 | 1 1 mode=33 24.00Hz 'untouched'", {kCompleted}},
        {"checkerboard at 59.94 Hz", nullptr, Show(0x11, 59.94f), {Frame(2, 0x11, 0x11, {0x6A, 0x17}), kQueryPattern},
         "1 | 1 1 mode=17 59.94Hz 'untouched'", {kCompleted}},
        {"a file at 48 Hz: the frequency, then the name", nullptr, Show(0x01, 48.0f, "a"),
         {Frame(2, 0x11, 0x01, {0xC0, 0x12, 'a'}), kQueryPattern}, "1 | 1 1 mode=1 48.00Hz 'a'", {kCompleted}},
        {"a file overlaid reads back as the file shown", nullptr, Show(0x02, 24.0f, "grid.tga"),
         {Frame(2, 0x11, 0x02, {0x60, 0x09, 'g', 'r', 'i', 'd', '.', 't', 'g', 'a'}), kQueryPattern},
         "1 | 1 1 mode=1 24.00Hz 'grid.tga'", {kCompleted}},
        {"a name of 118 characters goes out whole", nullptr, Show(0x01, 0.0f, std::string(118, 'n')),
         {Frame(2, 0x11, 0x01, [] { Bytes d = {0, 0}; d.insert(d.end(), 118, 'n'); return d; }()), kQueryPattern},
         "1 | 1 1 mode=1 0.00Hz '" + std::string(118, 'n') + "'", {kCompleted}},
        {"a frequency change keeps the pattern",
         [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.testPatternMode = 0x11; }); },
         Show(0xFF, 30.0f), {Frame(2, 0x11, 0xFF, {0xB8, 0x0B}), kQueryPattern}, "1 | 1 1 mode=17 30.00Hz 'untouched'",
         {kCompleted}},
        {"off: no data, and the reply has none",
         [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.testPatternMode = 0x11; }); },
         Show(0x00, 24.0f), {Frame(2, 0x11, 0x00), kQueryPattern}, "1 | 1 1 mode=0 -1.00Hz 'untouched'", {kCompleted}},
        {"compositing mode", [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.compositeMode = 2; }); },
         kComposite, {Frame(4, 0x50, 0)}, "1 1 2", {}},
        {"fades of both planes, pipelined",
         [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.fadeValue = {10, 200}; }); },
         [](Cmd2SimTest&, CCmd2Protocol& lib) {
             int a = 77, b = 77;
             // Both requests leave before a reply is read, and the reads follow the order of the
             // sends. The first send passes 1 and the next one 0. The four codes are joined
             // without spaces, hence "1111" before the two values.
             std::string got = N(lib.SendFadeA(1));
             got += N(lib.SendFadeB(0));
             got += N(lib.ReadFadeAReply(a));
             got += N(lib.ReadFadeBReply(b));
             return got + " " + N(a) + "," + N(b);
         },
         {Frame(4, 0x51, 0), Frame(4, 0x52, 0)}, "1111 10,200", {}},
        {"view port of plane B: signed column and row",
         [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.viewPortColumn[1] = -5; c.viewPortRow[1] = 300; }); },
         ViewPort(1), {Frame(4, 0x8D, 1)}, "1 1 -5,300", {}},
        {"overlay frame buffer of plane A",
         [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.overlayFrameBuffer[0] = 3; }); }, Overlay(0),
         {Frame(4, 0x8E, 0)}, "1 1 3", {}},
        {"3D configuration set silently, then read back", nullptr,
         Then([](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.Set3dControl(0xE6, 0x30, 0x00, 0x70)); }, Config3d()),
         {Frame(2, 0x70, 0, {0xE6, 0x30, 0x00, 0x70}), Frame(4, 0x70, 0)}, "1 | 1 E6300070", {}},
        {"dark time set, read back with the actual dark time", nullptr,
         Then([](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.Set3dDarkTimeAdjustment(800)); }, DarkTime()),
         {Frame(2, 0x71, 0, {0x20, 0x03}), Frame(4, 0x71, 0)}, "1 | 1 800,812", {}},
        {"output reference delay and phase, signed", nullptr,
         Then([](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.Set3dLrOutputReferenceDelay(-100, -32768)); },
              Delay()),
         {Frame(2, 0x72, 0, {0x9C, 0xFF, 0x00, 0x80}), Frame(4, 0x72, 0)}, "1 | 1 -100,-32768", {}},
        {"scalar 0.9 is the fraction 58982 and reads back as typed", nullptr, Then(SetScalar(2, 0.9f), Scalar(2)),
         {Frame(2, 0x90, 2, {0x66, 0xE6}), Frame(4, 0x90, 2)}, "1 raw=58982 | 1 1 0.90000",
         {"CMD2_SCALAR_CALIBRATION command succeeded"}},
        {"scalar 1.0 is the fraction 0", [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.scalarCalibration[0] = 5; }); },
         Then(SetScalar(0, 1.0f), Scalar(0)), {Frame(2, 0x90, 0, {0, 0}), Frame(4, 0x90, 0)}, "1 raw=0 | 1 1 1.00000",
         {"CMD2_SCALAR_CALIBRATION command succeeded"}},
        {"the four scalar values, pipelined",
         [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.scalarCalibration = {0xFFFF, 32768, 6554, 1}; }); },
         [](Cmd2SimTest&, CCmd2Protocol& lib) {
             std::string got;
             // Four requests are queued before the first reply is read, again with 1 for the first
             // send and 0 for the rest. The stored fractions check the division by 65536: 65535
             // gives 0.99998, 32768 gives 0.50000, 6554 gives 0.10000 and 1 gives 0.00002.
             for (int i = 0; i < 4; ++i) got += N(lib.SendScalarCalibration(i, i == 0 ? 1 : 0));
             for (int i = 0; i < 4; ++i) {
                 float v = -1;
                 const int r = lib.ReadScalarCalibrationReply(i, v);
                 got += " " + N(r) + ":" + F(v, "%.5f");
             }
             return got;
         },
         {Frame(4, 0x90, 0), Frame(4, 0x90, 1), Frame(4, 0x90, 2), Frame(4, 0x90, 3)},
         "1111 1:0.99998 1:0.50000 1:0.10000 1:0.00002", {}},
        {"sequence-set selection", nullptr, Selection(), {Frame(4, 0x95, 0)}, "1 1 0001020102", {}},
        {"cinema set 3 chosen, read back", nullptr,
         Then([](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetSequenceSetSelect(kSequenceSetCinema, 3)); },
              Selection()),
         {Frame(2, 0x95, 2, {3}), Frame(4, 0x95, 0)}, "1 | 1 1 0001030103", {"CMD2_SEQUENCE_SET_SELECT command succeeded"}},
        {"number of sequence sets", nullptr, kAvailable, {Frame(4, 0x96, 0)}, "1 1 3", {}},
        {"descriptor of set 2: its index goes in the data", nullptr, Descriptor(2), {Frame(4, 0x97, 0, {2})},
         "1 1 02030401030000000000000000000020", {}},
    };
    // The same table runs over the link given by the test parameter, so its expectations must hold
    // for both links.
    for (const Case& c : cases) Run(c, GetParam());
}

// Anything other than LINK_TCP is named Serial. GoogleTest needs a distinct name for each
// parameter, so a third link must get its own name here.
INSTANTIATE_TEST_SUITE_P(Links, PatternFamily, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

// ---- the Test page's own sets: what the simulator stores reads back -----------------------

TEST_F(Cmd2SimTest, PageBuiltOverlaySetsReadBack) {
    // These sets bypass the library's own methods, so the data bytes are laid out by hand and must
    // follow the wire order. For the view port, 00 04 65 06 is column 0x0400 = 1024 and row 0x0665
    // = 1637. The refused overlay mode 4 is read back as well, to show that the plane still holds
    // 0.
    const Case cases[] = {
        {"compositing mode", nullptr, Then(PageSet(0x50, 0, {3}), kComposite), {Frame(2, 0x50, 0, {3}), Frame(4, 0x50, 0)},
         "1 status=0 | 1 1 3", {}},
        {"fade B: duration, then value", nullptr,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             const std::string set = PageSet(0x52, 0, {0x10, 0x00, 99})(t, lib);
             // The fade reply carries just the value, so the duration has to be taken from the
             // simulator: the bytes 10 00 are 16 with the low byte first.
             return set + " | " + kFadeB(t, lib) + " duration=" + N(t.Sim().State().fadeDuration[1]);
         },
         {Frame(2, 0x52, 0, {0x10, 0x00, 99}), Frame(4, 0x52, 0)}, "1 status=0 | 1 1 99 duration=16", {}},
        {"view port of plane A", nullptr, Then(PageSet(0x8D, 0, {0x00, 0x04, 0x65, 0x06}), ViewPort(0)),
         {Frame(2, 0x8D, 0, {0x00, 0x04, 0x65, 0x06}), Frame(4, 0x8D, 0)}, "1 status=0 | 1 1 1024,1637", {}},
        {"overlay frame buffer of plane B", nullptr, Then(PageSet(0x8E, 1, {2}), Overlay(1)),
         {Frame(2, 0x8E, 1, {2}), Frame(4, 0x8E, 1)}, "1 status=0 | 1 1 2", {}},
        {"an overlay mode the projector lacks", nullptr, Then(PageSet(0x8E, 1, {4}), Overlay(1)),
         {Frame(2, 0x8E, 1, {4}), Frame(4, 0x8E, 1)}, "1 status=1 | 1 1 0", {}},
        {"display rectangle of plane B",
         nullptr,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             const std::string set = PageSet(0x55, 0, {0x03, 1, 2, 3, 4, 0, 0, 0, 0, 0xFF, 0x07, 0x65, 0x06})(t, lib);
             // This row sends no query after the set. The thirteen bytes sent are compared with
             // what the simulator stored for plane B.
             return set + " " + Hex(t.Sim().State().displayRectangle[1]);
         },
         {Frame(2, 0x55, 0, {0x03, 1, 2, 3, 4, 0, 0, 0, 0, 0xFF, 0x07, 0x65, 0x06})}, "1 status=0 0301020304000000" "00FF076506",
         {}},
    };
    for (const Case& c : cases) Run(c);
}

// ---- arguments refused before anything is sent -------------------------------------------

TEST_F(Cmd2SimTest, PatternArgumentsOutsideTheirRangeSendNothing) {
    const auto show = [](int mode, float hz, std::string name = "") {
        return [=](CCmd2Protocol& l) { return l.SetTestPatternEnable(mode, hz, name, nullptr); };
    };
    // The rows sit just outside the limits: 119 characters where 118 pass, 655.36 Hz where 65536
    // hundredths no longer fit in two bytes, set 256 where one byte ends at 255. NAN makes every
    // ordered comparison false, so a test for "below 0 or above the maximum" would let it through;
    // the value must be required to lie inside the range. An error line is listed for the unknown
    // pattern modes and for no other row.
    const Refusal cases[] = {
        {"pattern mode 0x10", show(0x10, 24.0f), {Err("ERROR: Unknown CMD2_TEST_PATTERN_ENABLE command !!")}},
        {"pattern mode 0x25", show(0x25, 24.0f), {Err("ERROR: Unknown CMD2_TEST_PATTERN_ENABLE command !!")}},
        {"a name of 119 characters", show(0x01, 24.0f, std::string(119, 'n')), {}},
        {"a negative frequency", show(0x11, -1.0f), {}},
        {"a frequency beyond 16 bits", show(0x11, 655.36f), {}},
        {"no frequency at all", show(0xFF, NAN), {}},
        {"scalar index 4", [](CCmd2Protocol& l) { return l.SetScalarCalibration(4, 0.5f); }, {}},
        {"scalar index -1", [](CCmd2Protocol& l) { return l.SetScalarCalibration(-1, 0.5f); }, {}},
        {"a negative scalar", [](CCmd2Protocol& l) { return l.SetScalarCalibration(0, -0.1f); }, {}},
        {"a scalar above 1", [](CCmd2Protocol& l) { return l.SetScalarCalibration(0, 1.5f); }, {}},
        {"sequence-set kind 0", [](CCmd2Protocol& l) { return l.SetSequenceSetSelect(0, 1); }, {}},
        {"sequence-set kind 3", [](CCmd2Protocol& l) { return l.SetSequenceSetSelect(3, 1); }, {}},
        {"sequence set 256", [](CCmd2Protocol& l) { return l.SetSequenceSetSelect(1, 256); }, {}},
        {"descriptor 256", [](CCmd2Protocol& l) { return l.SendSequenceSetData(256, 1); }, {}},
    };
    for (const Refusal& c : cases) Run(c);
}

// ---- replies the readers and sets refuse, with their texts --------------------------------

TEST_F(Cmd2SimTest, PatternFamilyFailures) {
    // Which refusals get a code of their own differs between methods. The composite reader turns
    // 0x20 into -3 and 0x04 into -4 and logs just the refusal. The fade B reader maps neither, so
    // 0x20 ends as 0 with an invalid-response line added. The scalar reader maps 0x20 to -3 but
    // treats 0x04 as invalid, giving -1 and two lines.
    const std::string access = NackLine(" (Invalid Access Privileges)");
    const std::string function = NackLine(" (Function Not Available)");
    const std::string invalidPattern = Err("ERROR: Invalid response (CMD2_TEST_PATTERN_ENABLE) !!");
    const std::string invalid3d = Err("ERROR: Invalid response for CMD2_3D_CONTROL !!");
    const std::string invalidScalar = Err("ERROR: Invalid response (CMD2_SCALAR_CALIBRATION) !!");
    // Cmd3 holds the scalar's index in a good reply but a status in a refusal. A query for scalar
    // 2 answered with Cmd3 3 and two data bytes is therefore reported as failure code 3, while the
    // same Cmd3 with three data bytes counts as an invalid response.
    const Bytes qScalar2 = Frame(4, 0x90, 2);
    // Four different bytes are sent, so two swapped arguments would show in the expected frame.
    const auto set3d = [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.Set3dControl(1, 2, 3, 4)); };
    const auto chooseCinema = [](int set) {
        return [set](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetSequenceSetSelect(kSequenceSetCinema, set)); };
    };
    // Answering replaces the reply to each message with that command code: in the first row the
    // readback also receives the set's status frame, so it fails too and logs a second line.
    // Unanswered withholds the set's reply in the next row, yet the query after it succeeds.
    // Closed rows expect no frames. Codes vary by method: an unsent composite query is 0 and an
    // unanswered one -2, while a scalar set gives -2 for both, so the frames and the raw value
    // tell these apart.
    const Case cases[] = {
        // Test pattern
        {"pattern set: status 3", Answering(0x11, Frame(3, 0x11, 3)), Show(0x11, 24.0f),
         {Frame(2, 0x11, 0x11, {0x60, 0x09}), kQueryPattern}, "0 | 1 0 mode=77 -1.00Hz 'untouched'",
         {Err("ERROR: Command failed (3) (CMD2_TEST_PATTERN_ENABLE) !!"), invalidPattern}},
        {"pattern set: no reply", Unanswered, Show(0x00, 0.0f), {Frame(2, 0x11, 0x00), kQueryPattern},
         "0 | 1 1 mode=0 -1.00Hz 'untouched'",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_TEST_PATTERN_ENABLE) !!")}},
        {"reply: a file without a name", Answering(0x11, Frame(5, 0x11, 0x01, {0x60, 0x09})), Pattern(), {kQueryPattern},
         "1 0 mode=77 -1.00Hz 'untouched'", {invalidPattern}},
        {"reply: mode 0x02", Answering(0x11, Frame(5, 0x11, 0x02, {0x60, 0x09, 'a'})), Pattern(), {kQueryPattern},
         "1 0 mode=77 -1.00Hz 'untouched'", {invalidPattern}},
        {"reply: mode 0xFF", Answering(0x11, Frame(5, 0x11, 0xFF, {0x60, 0x09})), Pattern(), {kQueryPattern},
         "1 0 mode=77 -1.00Hz 'untouched'", {invalidPattern}},
        {"reply: off with data", Answering(0x11, Frame(5, 0x11, 0x00, {0x60, 0x09})), Pattern(), {kQueryPattern},
         "1 0 mode=77 -1.00Hz 'untouched'", {invalidPattern}},
        {"reply: a built-in pattern with three bytes", Answering(0x11, Frame(5, 0x11, 0x11, {0x60, 0x09, 0})), Pattern(),
         {kQueryPattern}, "1 0 mode=77 -1.00Hz 'untouched'", {invalidPattern}},
        {"reply: the name ends at its first NUL", Answering(0x11, Frame(5, 0x11, 0x01, {0x60, 0x09, 'a', 'b', 0, 'c'})),
         Pattern(), {kQueryPattern}, "1 1 mode=1 24.00Hz 'ab'", {}},
        // Compositing, fades and planes
        {"composite: no reply is -2", Unanswered, kComposite, {Frame(4, 0x50, 0)}, "1 -2 77",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_COMPOSITE_CONTROL) !!")}},
        {"composite: two bytes are -1", Answering(0x50, Frame(5, 0x50, 0, {1, 2})), kComposite, {Frame(4, 0x50, 0)},
         "1 -1 77", {Err("ERROR: Invalid response (CMD2_COMPOSITE_CONTROL) !!")}},
        {"composite: access refused", Nacking(0x20), kComposite, {Frame(4, 0x50, 0)}, "1 -3 77", {access}},
        {"composite: not available", Nacking(0x04), kComposite, {Frame(4, 0x50, 0)}, "1 -4 77", {function}},
        {"composite: not sent is 0", Closed, kComposite, {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_COMPOSITE_CONTROL command !!")}},
        {"fade A: Cmd3 1", Answering(0x51, Frame(5, 0x51, 1, {5})), kFadeA, {Frame(4, 0x51, 0)}, "1 0 77",
         {Err("ERROR: Invalid response (CMD2_FADE_A) !!")}},
        {"fade B: maps no NACK", Nacking(0x20), kFadeB, {Frame(4, 0x52, 0)}, "1 0 77",
         {access, Err("ERROR: Invalid response (CMD2_FADE_B) !!")}},
        {"view port: the other plane's reply", Answering(0x8D, Frame(5, 0x8D, 0, {1, 0, 2, 0})), ViewPort(1),
         {Frame(4, 0x8D, 1)}, "1 0 77,77", {Err("ERROR: Invalid response (CMD2_VIEW_PORT_CONTROL) !!")}},
        {"view port: three bytes", Answering(0x8D, Frame(5, 0x8D, 1, {1, 0, 2})), ViewPort(1), {Frame(4, 0x8D, 1)},
         "1 0 77,77", {Err("ERROR: Invalid response (CMD2_VIEW_PORT_CONTROL) !!")}},
        {"overlay: mode 4", Answering(0x8E, Frame(5, 0x8E, 0, {4})), Overlay(0), {Frame(4, 0x8E, 0)}, "1 0 77",
         {Err("ERROR: Invalid data in response (CMD2_OVERLAY_FRAME_BUFFER_CONTROL) !!")}},
        // 3D
        {"3D reply of six bytes: the last two ignored, Cmd3 not judged",
         Answering(0x70, Frame(5, 0x70, 5, {1, 2, 3, 4, 5, 6})), Config3d(), {Frame(4, 0x70, 0)}, "1 01020304", {}},
        {"3D reply of three bytes", Answering(0x70, Frame(5, 0x70, 0, {1, 2, 3})), Config3d(), {Frame(4, 0x70, 0)},
         "0 EEEEEEEE", {invalid3d}},
        {"3D: access refused", Nacking(0x20), Config3d(), {Frame(4, 0x70, 0)}, "-3 EEEEEEEE", {access}},
        {"3D: not sent, the reader not called", Closed, Config3d(), {}, "0 EEEEEEEE",
         {kNoPort, Err("ERROR: Could not send CMD2_3D_CONTROL command !!")}},
        {"3D set: status 1", Answering(0x70, Frame(3, 0x70, 1)), set3d, {Frame(2, 0x70, 0, {1, 2, 3, 4})}, "0",
         {Err("ERROR: CMD2_3D_CONTROL command failed !!")}},
        {"3D set: no reply", Unanswered, set3d, {Frame(2, 0x70, 0, {1, 2, 3, 4})}, "0",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response for CMD2_3D_CONTROL !!")}},
        {"dark time: not available", Nacking(0x04), DarkTime(), {Frame(4, 0x71, 0)}, "-4 7,7", {function}},
        {"dark time: two bytes", Answering(0x71, Frame(5, 0x71, 0, {1, 2})), DarkTime(), {Frame(4, 0x71, 0)}, "0 7,7",
         {Err("ERROR: Invalid response for CMD2_3D_DARK_TIME_ADJUSTMENT !!")}},
        {"dark time: Cmd3 1", Answering(0x71, Frame(5, 0x71, 1, {1, 2, 3, 4})), DarkTime(), {Frame(4, 0x71, 0)}, "0 7,7",
         {Err("ERROR: Invalid response for CMD2_3D_DARK_TIME_ADJUSTMENT !!")}},
        {"delay: more than four bytes", Answering(0x72, Frame(5, 0x72, 0, {1, 0, 2, 0, 9})), Delay(), {Frame(4, 0x72, 0)},
         "1 1,2", {}},
        // Scalar calibration
        {"scalar 2 answered as 3: the projector's refusal", Answering(0x90, Frame(5, 0x90, 3, {1, 2})), Scalar(2),
         {qScalar2}, "1 -1 -1.00000", {Err("ERROR: Command failed (CMD2_SCALAR_CALIBRATION) (3) !!")}},
        {"scalar: another index with three bytes is invalid", Answering(0x90, Frame(5, 0x90, 3, {1, 2, 3})), Scalar(2),
         {qScalar2}, "1 -1 -1.00000", {invalidScalar}},
        {"scalar: access refused", Nacking(0x20), Scalar(2), {qScalar2}, "1 -3 -1.00000", {access}},
        {"scalar: not available is invalid", Nacking(0x04), Scalar(2), {qScalar2}, "1 -1 -1.00000", {function, invalidScalar}},
        {"scalar: no reply", Unanswered, Scalar(2), {qScalar2}, "1 -2 -1.00000",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_SCALAR_CALIBRATION) !!")}},
        {"scalar: not sent", Closed, Scalar(2), {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_SCALAR_CALIBRATION command !!")}},
        {"scalar set: status 1", Answering(0x90, Frame(3, 0x90, 1)), SetScalar(1, 0.5f), {Frame(2, 0x90, 1, {0, 0x80})},
         "-1 raw=0", {Err("ERROR: Command failed (CMD2_SCALAR_CALIBRATION) (1) !!")}},
        {"scalar set: access refused", Nacking(0x20), SetScalar(1, 0.5f), {Frame(2, 0x90, 1, {0, 0x80})}, "-3 raw=0",
         {access}},
        {"scalar set: a query reply", Answering(0x90, Frame(5, 0x90, 1, {0, 0x80})), SetScalar(1, 0.5f),
         {Frame(2, 0x90, 1, {0, 0x80})}, "-1 raw=0", {invalidScalar}},
        {"scalar set: no reply", Unanswered, SetScalar(1, 0.5f), {Frame(2, 0x90, 1, {0, 0x80})}, "-2 raw=32768",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_SCALAR_CALIBRATION) !!")}},
        {"scalar set: not sent", Closed, SetScalar(1, 0.5f), {}, "-2 raw=0",
         {kNoPort, Err("ERROR: Could not send CMD2_SCALAR_CALIBRATION command !!")}},
        // Code 0 would read back as 1.0: the smallest value goes out as the smallest step.
        {"scalar 0 is sent as the smallest fraction", nullptr, Then(SetScalar(3, 0.0f), Scalar(3)),
         {Frame(2, 0x90, 3, {1, 0}), Frame(4, 0x90, 3)}, "1 raw=1 | 1 1 0.00002",
         {"CMD2_SCALAR_CALIBRATION command succeeded"}},
        {"scalar 0.000001 too", nullptr, SetScalar(3, 0.000001f), {Frame(2, 0x90, 3, {1, 0})}, "1 raw=1",
         {"CMD2_SCALAR_CALIBRATION command succeeded"}},
        // Sequence sets
        {"selection: four bytes", Answering(0x95, Frame(5, 0x95, 0, {0, 1, 2, 1})), Selection(), {Frame(4, 0x95, 0)},
         "1 0 EEEEEEEEEE", {Err("ERROR: Invalid response (CMD2_SEQUENCE_SET_SELECT) !!")}},
        {"selection: status 2 after a full reply", Answering(0x95, Frame(5, 0x95, 2, {0, 1, 2, 1, 2})), Selection(),
         {Frame(4, 0x95, 0)}, "1 0 EEEEEEEEEE", {Err("ERROR: Command failed (CMD2_SEQUENCE_SET_SELECT) (2) !!")}},
        {"choose a set the projector lacks", nullptr, chooseCinema(9), {Frame(2, 0x95, 2, {9})}, "0",
         {Err("ERROR: Command failed (CMD2_SEQUENCE_SET_SELECT) (1) !!")}},
        {"sets available: status 1", Answering(0x96, Frame(5, 0x96, 1, {3})), kAvailable, {Frame(4, 0x96, 0)}, "1 0 77",
         {Err("ERROR: Command failed (CMD2_SEQUENCE_SETS_AVAILABLE) (1) !!")}},
        {"sets available: no data", Answering(0x96, Frame(5, 0x96, 0)), kAvailable, {Frame(4, 0x96, 0)}, "1 0 77",
         {Err("ERROR: Invalid response (CMD2_SEQUENCE_SETS_AVAILABLE) !!")}},
        {"descriptor 5 answered for set 4", Answering(0x97, Frame(5, 0x97, 0, Bytes(17, 4))), Descriptor(5),
         {Frame(4, 0x97, 0, {5})}, "1 0 EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE",
         {Err("ERROR: Invalid response (CMD2_SEQUENCE_SET_DATA) !!")}},
        {"descriptor of a set the projector lacks", nullptr, Descriptor(9), {Frame(4, 0x97, 0, {9})},
         "1 0 EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE", {Err("ERROR: Command failed (CMD2_SEQUENCE_SET_DATA) (1) !!")}},
    };
    for (const Case& c : cases) Run(c);
}

// ---- the indicator while a pattern switches ------------------------------------------------

TEST_F(Cmd2SimTest, PatternIndicatorTellsWhatIsShownBeforeTheProjectorIsAsked) {
    fw::TestDriver drv;
    // The driver reports its problems through this callback; without it they would not be recorded
    // as failures of this test. ADD_FAILURE does not stop the test, so the remaining modes still
    // run.
    drv.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    linktest::RegisterUiTemplates();
    linktest::TestSheet ui;
    // The recorder uses the driver's backend, so it is declared after the driver and is destroyed
    // before it.
    linktest::ProgressRecorder recorder(drv.Backend());
    const auto quoted = [](const std::string& s) { return "text " + fw::HeadlessBackend::Quote(s); };
    struct Row {
        int mode;
        std::vector<std::string> seen;
        // The range is set before the mode is judged, so the unknown mode 0x10 leaves that single
        // entry and returns 0. For the accepted modes the text comes next and then position 1. A
        // file and a built-in pattern share one text, while off and a frequency change have their
        // own.
        int result;
    } const rows[] = {
        {0x00, {"range 0..10", quoted("Turning OFF Test Pattern..."), "pos 1"}, 1},
        {0xFF, {"range 0..10", quoted("Changing Test Pattern Frequency..."), "pos 1"}, 1},
        {0x01, {"range 0..10", quoted("Displaying Test Pattern..."), "pos 1"}, 1},
        {0x22, {"range 0..10", quoted("Displaying Test Pattern..."), "pos 1"}, 1},
        {0x10, {"range 0..10"}, 0},
    };
    for (const Row& r : rows) {
        // The mode appears in decimal in a failure message, so 0xFF shows as 255.
        SCOPED_TRACE(r.mode);
        Fresh();
        CProgressIndicatorDlg progress(&ui.page);
        // Clearing after the dialog is built drops whatever its creation recorded, leaving the
        // entries made by the call under test.
        recorder.entries.clear();
        // Frequency and name are the same for all rows, so differences in the entries come from
        // the mode alone.
        EXPECT_EQ(lib_->SetTestPatternEnable(r.mode, 24.0f, "p.tga", &progress), r.result);
        // The whole list is compared, so an extra, missing or reordered entry fails as well as a
        // wrong text.
        EXPECT_EQ(recorder.Seen(), r.seen);
    }
    // By now the dialog of the last row has been destroyed at the end of the loop body, while the
    // sheet and the recorder still exist.
    drv.Verify();
}

}  // namespace
