// Display path and image-processing commands end to end against the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmd2/cmd2_sim_fixture.h"

namespace {

using namespace cmd2sim;

// The calls below report their outcome as one text, so a case can compare return values and
// outputs together in a single string.
std::string N(int v) { return std::to_string(v); }

using Setter = int (CCmd2Protocol::*)(int);
using Sender = int (CCmd2Protocol::*)(int);
using Reader = int (CCmd2Protocol::*)(int&);

// The settings whose value travels in Cmd3; set is none for those the library only reads.
struct Setting {
    // Serves as the trace text and also as the start of the log line expected after a set, "<name>
    // command succeeded".
    const char* name;
    uint8_t code;
    // The highest value of the range, and the one value the table test tries. It is sent by the
    // setter, or placed in the simulator when there is no setter.
    int max;
    Setter set;
    // Sends the query without waiting for the reply. The argument is 1 for the first request of a
    // burst and 0 for those that follow it.
    Sender send;
    // Takes the waiting reply and stores the value through the reference. The cases below expect 1
    // for a valid reply, 0 for an invalid or absent one, and from some readers -3 or -4 for a
    // NACK.
    Reader read;
};
// Builds the three method names from cmd by token pasting, so a row cannot mix the setter of one
// command with the reader of another. ActiveDataPortSelect gives SetActiveDataPortSelect,
// SendActiveDataPortSelect and ReadActiveDataPortSelectReply.
#define SETTING(name, code, max, cmd) \
    Setting { name, code, max, &CCmd2Protocol::Set##cmd, &CCmd2Protocol::Send##cmd, &CCmd2Protocol::Read##cmd##Reply }
// The null setter is what makes the table test prepare the simulator instead of sending a set.
#define READ_ONLY(name, code, max, cmd) \
    Setting { name, code, max, nullptr, &CCmd2Protocol::Send##cmd, &CCmd2Protocol::Read##cmd##Reply }
// The maxima are matched by the refusal cases further down, which try one more: 8 here and 9 there
// for the 292 dual source, 31 and 32 for the DVI dual/twin packing, 2 and 3 for the processing
// path.
const Setting kSettings[] = {
    SETTING("CMD2_ACTIVE_DATA_PORT_SELECT", 0x00, 7, ActiveDataPortSelect),
    SETTING("CMD2_PORT_292_A_SOURCE", 0x01, 3, Port292ASource),
    SETTING("CMD2_PORT_292_B_SOURCE", 0x02, 3, Port292BSource),
    SETTING("CMD2_PORT_292_DUAL_SOURCE", 0x03, 8, Port292DualSource),
    SETTING("CMD2_DVI_A_SOURCE_TYPE_AND_PACKING", 0x04, 2, DviASourceTypeAndPacking),
    SETTING("CMD2_DVI_B_SOURCE_TYPE_AND_PACKING", 0x05, 2, DviBSourceTypeAndPacking),
    SETTING("CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING", 0x06, 31, DviDualTwinSourceTypeAndPacking),
    SETTING("CMD2_PROCESSING_PATH_SELECT", 0x07, 2, ProcessingPathSelect),
    SETTING("CMD2_IMAGE_SCALER_BYPASS", 0x08, 1, ImageScalerBypass),
    READ_ONLY("CMD2_SMPTE_FIELD_BIT", 0x09, 1, SmpteFieldBit),
    READ_ONLY("CMD2_PULL_DOWN_3_2_ENABLE", 0x0B, 1, PullDown32Enable),
    READ_ONLY("CMD2_PULL_DOWN_OFFSET", 0x0C, 4, PullDownOffset),
    READ_ONLY("CMD2_PULL_DOWN_RESYNCHRONIZATION", 0x0D, 1, PullDownResynchronization),
    READ_ONLY("CMD2_IMAGE_FREEZE_ENABLE", 0x0E, 1, ImageFreezeEnable),
    READ_ONLY("CMD2_IMAGE_ORIENTATION_SELECT", 0x12, 3, ImageOrientationSelect),
    READ_ONLY("CMD2_BLANK_IMAGE", 0x18, 1, BlankImage),
};
#undef SETTING
#undef READ_ONLY

// The query and its reader, with an output that shows whether it was written.
Call Read(Sender send, Reader read) {
    // The lambda copies the two method pointers, since it is called after this function has
    // returned.
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // 77 lies outside the ranges read here, so "value=77" in a result means that the reader
        // left its output alone.
        int value = 77;
        const int s = (lib.*send)(1);
        // Without a request on its way there is no reply to wait for, so the reader is skipped and
        // the text is just the send's result, "0".
        if (s != 1) return N(s);
        const int r = (lib.*read)(value);
        return N(s) + " " + N(r) + " value=" + N(value);
    };
}
Call Set(Setter set, int value) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) { return N((lib.*set)(value)); };
}
// A set, then what the projector reports.
Call SetRead(Setter setter, int value, Sender send, Reader read) {
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        // The set needs a statement of its own. The operands of + have no fixed order of
        // evaluation, so in one expression the query could go out before the set.
        const std::string set = N((lib.*setter)(value));
        return set + " | " + Read(send, read)(t, lib);
    };
}
// Puts a value straight into the simulator's settings without a frame, so the expected requests of
// a case hold just the query.
void Holds(Cmd2SimTest& t, uint8_t code, uint8_t value) {
    t.Sim().Update([&](sim::Config& c) { c.displaySettings[code] = value; });
}

// Queries the frequency in hundredths of a hertz. A fixed reply of four bytes holds the setting
// and then the measured value, low byte first: 0x70 0x17 0x6A 0x17 is 0x1770 and 0x176A, so 6000
// and 5994. With two bytes the one value serves as both, or as the measured one alone when Cmd3
// says automatic.
Call Frequency() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // Starts as false, so a failed query also prints "fixed". It is the two 7s after it that
        // show nothing was stored.
        bool automatic = false;
        uint16_t setting = 7, measured = 7;
        const int r = lib.QueryVerticalFrequency(automatic, setting, measured);
        return N(r) + (automatic ? " auto" : " fixed") + " setting=" + N(setting) + " measured=" + N(measured);
    };
}
Call SetFrequency(bool automatic, int frequency) {
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        const std::string set = N(lib.SetVerticalFrequency(automatic, frequency));
        return set + " | " + Frequency()(t, lib);
    };
}
// Both factors travel in one byte, m in the high four bits and n in the low four: 0x32 is n 2 and
// m 3. As in Frequency, a 7 that remains means the output was not written.
Call FrameRate() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        int n = 7, m = 7;
        const int r = lib.QueryFrameRateMultiplication(n, m);
        return N(r) + " n=" + N(n) + " m=" + N(m);
    };
}
const auto kOffset = Read(&CCmd2Protocol::SendVerticalFrequencyOffset, &CCmd2Protocol::ReadVerticalFrequencyOffsetReply);
const auto kFilter = Read(&CCmd2Protocol::SendImageFilterDisable, &CCmd2Protocol::ReadImageFilterDisableReply);
const auto kLut = Read(&CCmd2Protocol::SendLutBypass, &CCmd2Protocol::ReadLutBypassReply);
const auto kMirror = Read(&CCmd2Protocol::SendMirrorPark, &CCmd2Protocol::ReadMirrorParkReply);

// ---- every method's main path, on TCP and on the pseudo-terminal --------------------------

class DisplayFamily : public Cmd2SimTest, public ::testing::WithParamInterface<int> {};

// Runs the whole table once per link kind. A set must log its success, while a query that succeeds
// logs nothing.
TEST_P(DisplayFamily, SettingsInCmd3AreSetAndReadBack) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        if (s.set) {
            // The highest value of the range goes out in Cmd3 and reads back.
            Run({"set, then read", nullptr, SetRead(s.set, s.max, s.send, s.read),
                 {Frame(2, s.code, static_cast<uint8_t>(s.max)), Frame(4, s.code, 0)}, "1 | 1 1 value=" + N(s.max),
                 {std::string(s.name) + " command succeeded"}},
                GetParam());
        } else {
            // Without a setter the simulator is given the value first, so what comes back can only
            // have arrived through the query.
            Run({"read", [&](Cmd2SimTest& t) { Holds(t, s.code, static_cast<uint8_t>(s.max)); }, Read(s.send, s.read),
                 {Frame(4, s.code, 0)}, "1 1 value=" + N(s.max), {}},
                GetParam());
        }
    }
}

TEST_P(DisplayFamily, SettingsWithTheirOwnForms) {
    // A row holds its description, an optional preparation of the simulator, the call, the frames
    // that must go out, the result text and the log lines. In the offset row -50 travels as the
    // byte 0xCE, which is 206 or 256 - 50. In the frequency row 6000 is 0x1770 and travels as 0x70
    // 0x17.
    const Case cases[] = {
        {"LUT bypass flags in the data byte", [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.lutBypass = 5; }); },
         kLut, {Frame(4, 0x0F, 0)}, "1 1 value=5", {}},
        {"mirror park: the projector's 0 is a parked mirror", [](Cmd2SimTest& t) { Holds(t, 0x16, 0); }, kMirror,
         {Frame(4, 0x16, 0)}, "1 1 value=1", {}},
        {"mirror park: 1 is not parked", nullptr, kMirror, {Frame(4, 0x16, 0)}, "1 1 value=0", {}},
        {"a fixed frequency: Cmd3 1 and the 16-bit value, read back with the frequency measured",
         [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.frequencyMeasured = 5994; }); },
         SetFrequency(false, 6000), {Frame(2, 0x13, 1, {0x70, 0x17}), Frame(4, 0x13, 0)},
         "1 | 1 fixed setting=6000 measured=5994", {"CMD2_VERTICAL_FREQUENCY command succeeded"}},
        {"frequency 0 sends the automatic form", [](Cmd2SimTest& t) { SetFrequency(false, 4800)(t, t.Lib()); t.ClearLog(); t.Sim().ClearReceived(); },
         SetFrequency(false, 0), {Frame(2, 0x13, 0), Frame(4, 0x13, 0)}, "1 | 1 auto setting=0 measured=2400",
         {"CMD2_VERTICAL_FREQUENCY command succeeded"}},
        {"automatic whatever the frequency", nullptr, SetFrequency(true, 4800), {Frame(2, 0x13, 0), Frame(4, 0x13, 0)},
         "1 | 1 auto setting=0 measured=2400", {"CMD2_VERTICAL_FREQUENCY command succeeded"}},
        {"frequency offset: a signed byte", nullptr,
         SetRead(&CCmd2Protocol::SetVerticalFrequencyOffset, -50, &CCmd2Protocol::SendVerticalFrequencyOffset,
                 &CCmd2Protocol::ReadVerticalFrequencyOffsetReply),
         {Frame(2, 0x19, 0, {0xCE}), Frame(4, 0x19, 0)}, "1 | 1 1 value=-50",
         {"CMD2_VERTICAL_FREQUENCY_OFFSET command succeeded"}},
        {"image filter disable: any value in Cmd3", nullptr,
         SetRead(&CCmd2Protocol::SetImageFilterDisable, 1, &CCmd2Protocol::SendImageFilterDisable,
                 &CCmd2Protocol::ReadImageFilterDisableReply),
         {Frame(2, 0x1A, 1), Frame(4, 0x1A, 0)}, "1 | 1 1 value=1", {"CMD2_IMAGE_FILTER_DISABLE command succeeded"}},
        {"frame-rate multiplication 2, 3 is the byte 0x32, set silently", nullptr,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // Kept apart from the query for the same reason as in SetRead: the set has to reach
             // the projector first.
             const std::string set = N(lib.SetFrameRateMultiplication(2, 3));
             return set + " | " + FrameRate()(t, lib);
         },
         {Frame(2, 0x1C, 0, {0x32}), Frame(4, 0x1C, 0)}, "1 | 1 n=2 m=3", {}},
        {"the Sys-Config page's burst: sent first, read in the order sent",
         [](Cmd2SimTest& t) { Holds(t, 0x00, 5); Holds(t, 0x12, 2); t.Sim().Update([](sim::Config& c) { c.lutBypass = 7; }); },
         [](Cmd2SimTest&, CCmd2Protocol& lib) {
             // offset starts at 9 because the simulator answers 0 here; starting from 0 would hide
             // a reader that stored nothing.
             int port = 0, lut = 0, orientation = 0, offset = 9;
             std::string got = N(lib.SendActiveDataPortSelect(1));
             got += N(lib.SendLutBypass(0));
             got += N(lib.SendImageOrientationSelect(0));
             got += N(lib.SendVerticalFrequencyOffset(0)) + " ";
             // The replies are taken in the order of the requests, since a reader takes the next
             // one waiting and refuses a reply that belongs to another command.
             got += N(lib.ReadActiveDataPortSelectReply(port));
             got += N(lib.ReadLutBypassReply(lut));
             got += N(lib.ReadImageOrientationSelectReply(orientation));
             got += N(lib.ReadVerticalFrequencyOffsetReply(offset));
             return got + " " + N(port) + " " + N(lut) + " " + N(orientation) + " " + N(offset);
         },
         {Frame(4, 0x00, 0), Frame(4, 0x0F, 0), Frame(4, 0x12, 0), Frame(4, 0x19, 0)}, "1111 1111 5 7 2 0", {}},
    };
    // GetParam() chooses the link, so TCP and serial must yield the same frames, results and log
    // lines.
    for (const Case& c : cases) Run(c, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Links, DisplayFamily, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

// ---- arguments refused before anything is sent -------------------------------------------

TEST_F(Cmd2SimTest, DisplayArgumentsOutsideTheirRangeSendNothing) {
    // The frame-rate setter is the one in this table that logs a refusal. The other setters return
    // without a log line, hence their empty lists.
    const std::string badFactors = Err("ERROR: Invalid parameter to CMD2_FRAME_RATE_MULTIPLICATION command !!");
    // The values sit just outside what fits: 65536 needs a 17th bit, 128 is one above the largest
    // signed byte, and 256 does not fit in the single byte of Cmd3. For the frame rate, m is
    // refused at both ends, 0 and 7.
    const Refusal cases[] = {
        {"292-Dual 9", [](CCmd2Protocol& l) { return l.SetPort292DualSource(9); }, {}},
        {"DVI dual/twin 32", [](CCmd2Protocol& l) { return l.SetDviDualTwinSourceTypeAndPacking(32); }, {}},
        {"a negative port", [](CCmd2Protocol& l) { return l.SetActiveDataPortSelect(-1); }, {}},
        {"scaler bypass 2", [](CCmd2Protocol& l) { return l.SetImageScalerBypass(2); }, {}},
        {"processing path 3", [](CCmd2Protocol& l) { return l.SetProcessingPathSelect(3); }, {}},
        {"frame rate n 3", [](CCmd2Protocol& l) { return l.SetFrameRateMultiplication(3, 1); }, {badFactors}},
        {"frame rate m 7", [](CCmd2Protocol& l) { return l.SetFrameRateMultiplication(1, 7); }, {badFactors}},
        {"frame rate m 0", [](CCmd2Protocol& l) { return l.SetFrameRateMultiplication(1, 0); }, {badFactors}},
        {"a frequency beyond 16 bits", [](CCmd2Protocol& l) { return l.SetVerticalFrequency(false, 65536); }, {}},
        {"an offset beyond a signed byte", [](CCmd2Protocol& l) { return l.SetVerticalFrequencyOffset(128); }, {}},
        {"an image filter value beyond Cmd3", [](CCmd2Protocol& l) { return l.SetImageFilterDisable(256); }, {}},
    };
    for (const Refusal& c : cases) Run(c);
}

// ---- replies the readers and sets refuse, with each wording's texts ----------------------

TEST_F(Cmd2SimTest, DisplayFamilyFailures) {
    const auto port = Read(&CCmd2Protocol::SendActiveDataPortSelect, &CCmd2Protocol::ReadActiveDataPortSelectReply);
    const auto sourceA = Read(&CCmd2Protocol::SendPort292ASource, &CCmd2Protocol::ReadPort292ASourceReply);
    const auto scaler = Read(&CCmd2Protocol::SendImageScalerBypass, &CCmd2Protocol::ReadImageScalerBypassReply);
    // The queries that several rows expect on the wire. Type 4 asks, and the projector's valid
    // answer has type 5.
    const Bytes qPort = Frame(4, 0x00, 0), qA = Frame(4, 0x01, 0), qFreq = Frame(4, 0x13, 0), qRate = Frame(4, 0x1C, 0);
    // The library has two wordings, "(NAME) !!" and "for NAME !!", and a command keeps to its own.
    // The rows compare whole lines, so mixing them up fails.
    const std::string invalidA = Err("ERROR: Invalid response (CMD2_PORT_292_A_SOURCE) !!");
    const std::string invalidPort = Err("ERROR: Invalid response (CMD2_ACTIVE_DATA_PORT_SELECT) !!");
    const std::string invalidFreq = Err("ERROR: Invalid response for CMD2_VERTICAL_FREQUENCY !!");
    const std::string invalidRate = Err("ERROR: Invalid response for CMD2_FRAME_RATE_MULTIPLICATION !!");
    // In a result such as "1 0 value=77" the query went out, the reader refused the reply and the
    // output stayed as it was. NACK reasons are compared as whole values: 0x20 gives -3 and 0x04
    // gives -4, but 0x24 has both bits set, matches neither and counts as an invalid response,
    // although the log names both reasons.
    const Case cases[] = {
        // Readers in Cmd3: range, length and the NACKs of the port's reader.
        {"292-A: Cmd3 4 is beyond the range", Answering(0x01, Frame(5, 0x01, 4)), sourceA, {qA}, "1 0 value=77", {invalidA}},
        {"292-A: the length is not checked", Answering(0x01, Frame(5, 0x01, 3, {1, 2})), sourceA, {qA}, "1 1 value=3", {}},
        {"port: Cmd3 5 with two data bytes is valid", Answering(0x00, Frame(5, 0x00, 5, {1, 2})), port, {qPort},
         "1 1 value=5", {}},
        {"scaler bypass: one data byte is invalid", Answering(0x08, Frame(5, 0x08, 1, {0})), scaler, {Frame(4, 0x08, 0)},
         "1 0 value=77", {Err("ERROR: Invalid response (CMD2_IMAGE_SCALER_BYPASS) !!")}},
        {"port: access refused", Nacking(0x20), port, {qPort}, "1 -3 value=77", {NackLine(" (Invalid Access Privileges)")}},
        {"port: not available", Nacking(0x04), port, {qPort}, "1 -4 value=77", {NackLine(" (Function Not Available)")}},
        {"port: a NACK with a further bit is invalid", Nacking(0x24), port, {qPort}, "1 0 value=77",
         {NackLine(" (Function Not Available) (Invalid Access Privileges)"), invalidPort}},
        {"292-A: its reader maps no NACK", Nacking(0x20), sourceA, {qA}, "1 0 value=77",
         {NackLine(" (Invalid Access Privileges)"), invalidA}},
        {"292-A: no reply", Unanswered, sourceA, {qA}, "1 0 value=77",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_PORT_292_A_SOURCE) !!")}},
        {"292-A: not sent", Closed, sourceA, {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_PORT_292_A_SOURCE command !!")}},
        // Sets: the status texts of both wordings, a set's reply of the wrong type.
        {"port set: status 2", Answering(0x00, Frame(3, 0x00, 2)), Set(&CCmd2Protocol::SetActiveDataPortSelect, 1),
         {Frame(2, 0x00, 1)}, "0", {Err("ERROR: Command failed (CMD2_ACTIVE_DATA_PORT_SELECT) (2) !!")}},
        {"292-A set: a query reply", Answering(0x01, Frame(5, 0x01, 0)), Set(&CCmd2Protocol::SetPort292ASource, 1),
         {Frame(2, 0x01, 1)}, "0", {invalidA}},
        {"292-A set: no reply", Unanswered, Set(&CCmd2Protocol::SetPort292ASource, 1), {Frame(2, 0x01, 1)}, "0",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_PORT_292_A_SOURCE) !!")}},
        {"image filter set: a status has no code in its text", Answering(0x1A, Frame(3, 0x1A, 1)),
         Set(&CCmd2Protocol::SetImageFilterDisable, 1), {Frame(2, 0x1A, 1)}, "0",
         {Err("ERROR: CMD2_IMAGE_FILTER_DISABLE command failed !!")}},
        {"offset set: another command's reply", Answering(0x19, Frame(3, 0x18, 0)),
         Set(&CCmd2Protocol::SetVerticalFrequencyOffset, 5), {Frame(2, 0x19, 0, {5})}, "0",
         {Err("ERROR: Invalid response for CMD2_VERTICAL_FREQUENCY_OFFSET !!")}},
        {"frame rate set: status 1", Answering(0x1C, Frame(3, 0x1C, 1)),
         [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetFrameRateMultiplication(1, 2)); },
         {Frame(2, 0x1C, 0, {0x21})}, "0", {Err("ERROR: CMD2_FRAME_RATE_MULTIPLICATION command failed !!")}},
        {"the simulator refuses a value the page could send beyond the range", nullptr,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // The frame is built by hand because the library only reads this setting and has no
             // setter for it. Cmd3 5 is one above the maximum of 4.
             CProjMsg m;
             m.m_type = MSG_TYPE_SET;
             m.m_cmd2 = 0x0C;
             m.m_cmd3 = 5;
             m.SetLength(0);
             // The message is both request and reply: afterwards m_cmd3 no longer holds the 5 that
             // was sent but the projector's status. Transact returns 1 because a reply arrived,
             // even though that reply is a refusal with status 1.
             const int r = lib.Transact(&m, 4000);
             const std::string set = N(r) + " status=" + N(m.m_cmd3);
             // The query after it shows that the refused value was not stored: the setting still
             // reads 0.
             return set + " | " + Read(&CCmd2Protocol::SendPullDownOffset, &CCmd2Protocol::ReadPullDownOffsetReply)(t, lib);
         },
         {Frame(2, 0x0C, 5), Frame(4, 0x0C, 0)}, "1 status=1 | 1 1 value=0", {}},
        // Their own forms.
        {"LUT bypass: data byte 8", Answering(0x0F, Frame(5, 0x0F, 0, {8})), kLut, {Frame(4, 0x0F, 0)}, "1 0 value=77",
         {Err("ERROR: Invalid response (CMD2_LUT_BYPASS) !!")}},
        {"LUT bypass: no data byte", Answering(0x0F, Frame(5, 0x0F, 0)), kLut, {Frame(4, 0x0F, 0)}, "1 0 value=77",
         {Err("ERROR: Invalid response (CMD2_LUT_BYPASS) !!")}},
        {"LUT bypass: Cmd3 is not checked", Answering(0x0F, Frame(5, 0x0F, 9, {3})), kLut, {Frame(4, 0x0F, 0)},
         "1 1 value=3", {}},
        {"mirror park: Cmd3 2", Answering(0x16, Frame(5, 0x16, 2)), kMirror, {Frame(4, 0x16, 0)}, "1 0 value=77",
         {Err("ERROR: Invalid response (CMD2_MIRROR_PARK) !!")}},
        {"frequency: fixed 60.00 Hz, measured 59.94 Hz", Answering(0x13, Frame(5, 0x13, 1, {0x70, 0x17, 0x6A, 0x17})),
         Frequency(), {qFreq}, "1 fixed setting=6000 measured=5994", {}},
        {"frequency: automatic, measured 24.00 Hz", Answering(0x13, Frame(5, 0x13, 0, {0x60, 0x09})), Frequency(), {qFreq},
         "1 auto setting=0 measured=2400", {}},
        {"frequency: a fixed setting of two bytes is also the measured one",
         Answering(0x13, Frame(5, 0x13, 1, {0x60, 0x09})), Frequency(), {qFreq}, "1 fixed setting=2400 measured=2400", {}},
        {"frequency: three bytes", Answering(0x13, Frame(5, 0x13, 1, {1, 2, 3})), Frequency(), {qFreq},
         "0 fixed setting=7 measured=7",
         {Err("ERROR: Invalid response for CMD2_VERTICAL_FREQUENCY (bad length) !!")}},
        {"frequency: Cmd3 2", Answering(0x13, Frame(5, 0x13, 2, {1, 2})), Frequency(), {qFreq},
         "0 fixed setting=7 measured=7", {invalidFreq}},
        {"frequency: no reply", Unanswered, Frequency(), {qFreq}, "0 fixed setting=7 measured=7",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response for CMD2_VERTICAL_FREQUENCY !!")}},
        {"frequency: not sent, the reader not called", Closed, Frequency(), {}, "0 fixed setting=7 measured=7",
         {kNoPort, Err("ERROR: Could not send CMD2_VERTICAL_FREQUENCY command !!")}},
        {"frame rate: 0x21 is n 1, m 2", Answering(0x1C, Frame(5, 0x1C, 0, {0x21})), FrameRate(), {qRate}, "1 n=1 m=2", {}},
        {"frame rate: no data", Answering(0x1C, Frame(5, 0x1C, 0)), FrameRate(), {qRate}, "0 n=7 m=7", {invalidRate}},
        {"frame rate: not available", Nacking(0x04), FrameRate(), {qRate}, "-4 n=7 m=7", {NackLine(" (Function Not Available)")}},
        {"offset: two bytes", Answering(0x19, Frame(5, 0x19, 0, {1, 2})), kOffset, {Frame(4, 0x19, 0)}, "1 0 value=77",
         {Err("ERROR: Invalid response for CMD2_VERTICAL_FREQUENCY_OFFSET !!")}},
        {"image filter: access refused", Nacking(0x20), kFilter, {Frame(4, 0x1A, 0)}, "1 -3 value=77",
         {NackLine(" (Invalid Access Privileges)")}},
        {"image filter: a data byte", Answering(0x1A, Frame(5, 0x1A, 1, {1})), kFilter, {Frame(4, 0x1A, 0)},
         "1 0 value=77", {Err("ERROR: Invalid response for CMD2_IMAGE_FILTER_DISABLE !!")}},
    };
    for (const Case& c : cases) Run(c);
}

}  // namespace
