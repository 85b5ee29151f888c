// The Sys-Config page end to end against the projector simulator over loopback TCP: the
// pipelined pass of every setting with the exact requests in the order sent, what each reply
// shows, each setting's exact request and log line, the re-read after a refusal, the faults of
// the pass (no access, a lost reply with the replies still due, the image filter's refusals),
// the modular formatter's group and button, the frequency edits and the release gates.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/commands_display.h"
#include "tests/display/sys_config_fixture.h"

namespace {

using sysconfigtest::Release;
using sysconfigtest::SysConfigTest;
using sysconfigtest::Texts;

// The pass on a projector without modular formatter, release build below 229: the version, the
// formatter type, the pipelined queries, then the frame-rate multiplication and the frequency.
const Texts kPass = {"4 62 01", "4 68 30", "4 00 00", "4 01 00", "4 02 00", "4 03 00", "4 04 00", "4 05 00",
                     "4 06 00", "4 07 00", "4 08 00", "4 09 00", "4 0B 00", "4 0C 00", "4 0D 00", "4 0E 00",
                     "4 0F 00", "4 12 00", "4 15 00", "4 16 00", "4 18 00", "4 19 00", "4 1A 00", "4 1C 00",
                     "4 13 00"};

// The simulator gets its values before the link opens, the first activation reads them, and the
// exact request list is compared before the shown texts. A changed order of queries therefore
// fails apart from a wrongly decoded reply.
TEST_F(SysConfigTest, ActivationReadsEverySettingInOnePipelinedPass) {
    StartOnPage([](sim::Config& c) {
        c.displaySettings[sim::kCmd2ActiveDataPortSelect] = 6;
        c.displaySettings[sim::kCmd2Port292ASource] = 2;
        c.displaySettings[sim::kCmd2Port292DualSource] = 8;
        c.displaySettings[sim::kCmd2DviDualTwinSourceTypeAndPacking] = 18;
        c.displaySettings[sim::kCmd2ProcessingPathSelect] = 1;
        c.displaySettings[sim::kCmd2ImageScalerBypass] = 1;
        c.displaySettings[sim::kCmd2PullDownOffset] = 4;
        c.displaySettings[sim::kCmd2ImageOrientationSelect] = 3;
        // This setting runs against its check box: 0 on the projector checks the park box, and 1
        // clears it.
        c.displaySettings[sim::kCmd2MirrorPark] = 0;  // parked
        c.displaySettings[sim::kCmd2ImageFilterDisable] = 1;
        // One bit for each look-up table: 0x05 is bits 0 and 2, so the AL and CLUT boxes are
        // checked and the DG box, bit 1, stays clear.
        c.lutBypass = 0x05;
        c.frequencyAutomatic = false;
        // Frequencies are held in hundredths of a hertz, so 2398 shows as 23.98. The measured
        // value differs by one hundredth, which tells the edit and the current-frequency field
        // apart if their sources were swapped. The offset uses the same unit: -50 shows as -0.5.
        c.frequencySetting = 2398;
        c.frequencyMeasured = 2397;
        c.frequencyOffset = -50;
        // The high four bits are the first number of the ratio and the low four the second, so
        // 0x32 shows as "3 : 2".
        c.frameRateMultiplication = 0x32;
        c.nativeWidth = 2048;
        c.nativeHeight = 1080;
    });
    // The page's first activation asks, before the pass, what its buttons and groups depend on.
    Texts expected = {"4 62 01", "4 68 20"};
    // The two requests of the first activation come on top of the 25 of the pass, 27 in all. Later
    // passes on the same page, such as the one after a refusal, send the 25 alone.
    expected.insert(expected.end(), kPass.begin(), kPass.end());
    EXPECT_EQ(Frames(), expected);
    EXPECT_EQ(Log(), Texts{});
    EXPECT_EQ(Shown(IDC_SC_ACTIVE_PORT), "DVI-B");
    EXPECT_EQ(Shown(IDC_SC_292A), "4:4:4 Packed, 10 bits/color");
    EXPECT_EQ(Shown(IDC_SC_292DUAL), "4:2:2 Unpacked, 10-bits, O/E Frames");
    EXPECT_EQ(Shown(IDC_SC_DVI_DUAL_TWIN), "Twin: 12 bits/color, Packed");
    EXPECT_EQ(Shown(IDC_SC_PROCESSING_PATH), "Non Cinema");
    EXPECT_EQ(Shown(IDC_SC_PULL_DOWN_OFFSET), "Field 5");
    EXPECT_EQ(Shown(IDC_SC_ORIENTATION), "Upside Down Front Projection");
    EXPECT_EQ(Shown(IDC_SC_FRAME_RATE), "3 : 2");
    EXPECT_EQ(Shown(IDC_SC_VERTICAL_FREQUENCY), "23.98");
    EXPECT_EQ(Shown(IDC_SC_CURRENT_FREQUENCY), "23.97");
    EXPECT_EQ(Shown(IDC_SC_FREQUENCY_OFFSET), "-0.5");
    EXPECT_EQ(Shown(IDC_SC_NATIVE_SIZE), "2048 x 1080");
    EXPECT_EQ(Checked(IDC_SC_SCALER_BYPASS), BST_CHECKED);
    EXPECT_EQ(Checked(IDC_SC_LUT_AL_BYPASS), BST_CHECKED);
    EXPECT_EQ(Checked(IDC_SC_LUT_DG_BYPASS), BST_UNCHECKED);
    EXPECT_EQ(Checked(IDC_SC_LUT_CLUT_BYPASS), BST_CHECKED);
    EXPECT_EQ(Checked(IDC_SC_MIRROR_PARK), BST_CHECKED);
    EXPECT_EQ(Checked(IDC_SC_FILTER_DISABLE), BST_CHECKED);
    // No modular formatter: its group is off.
    EXPECT_FALSE(Ctl(IDC_SC_I2C_RED)->Enabled());
    EXPECT_FALSE(Ctl(IDC_SC_SET_FORMATTER)->Enabled());
}

}  // namespace

namespace {

// One setting made on the page: what the user does, the request that goes out and the log line.
struct Setting {
    // Names the row in failure messages, since the rows share the same assertions.
    const char* what;
    std::function<void(fw::TestDriver&)> act;
    // Both lists are compared whole, so an empty one is a claim too: the row must send nothing, or
    // log nothing. The frame-rate rows send a request and leave no log line.
    Texts frames;
    Texts log;
};

// The rows run in order on one page and build on each other. Park and unpark are two clicks on the
// same box, and the LUT rows add up: DG alone sends 02, AL makes it 03, CLUT makes it 07.
// Reordering or dropping a row changes what later rows send.
TEST_F(SysConfigTest, EachSettingSendsItsRequestAtOnce) {
    // The frequency starts as a manual 24 Hz, so that the row which only passes through the edit
    // has an unchanged value to leave behind and sends nothing.
    StartOnPage([](sim::Config& c) { c.frequencyAutomatic = false, c.frequencySetting = 2400; });
    // Some rows of a box are not the value sent: row 4 of the twin box sends 0x11, because the
    // dual formats count from 0 and the twin formats from 16. 23.976 Hz is rounded to 2398
    // hundredths, 0x095E, and goes out low byte first as 5E 09 behind a cmd3 of 01 for a manual
    // value. The offset of -0.5 Hz is -50 in one signed byte, CE.
    const Setting settings[] = {
        {"twin 10 bits", [](fw::TestDriver& d) { d.Select(IDC_SC_DVI_DUAL_TWIN, 4); }, {"2 06 11"},
         {"CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING command succeeded"}},
        {"dual 8 bits", [](fw::TestDriver& d) { d.Select(IDC_SC_DVI_DUAL_TWIN, 0); }, {"2 06 00"},
         {"CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING command succeeded"}},
        {"active port", [](fw::TestDriver& d) { d.Select(IDC_SC_ACTIVE_PORT, 7); }, {"2 00 07"},
         {"CMD2_ACTIVE_DATA_PORT_SELECT command succeeded"}},
        {"processing path", [](fw::TestDriver& d) { d.Select(IDC_SC_PROCESSING_PATH, 2); }, {"2 07 02"},
         {"CMD2_PROCESSING_PATH_SELECT command succeeded"}},
        {"4 : 2", [](fw::TestDriver& d) { d.Select(IDC_SC_FRAME_RATE, 8); }, {"2 1C 00 42"}, {}},
        {"1 : 1", [](fw::TestDriver& d) { d.Select(IDC_SC_FRAME_RATE, 0); }, {"2 1C 00 11"}, {}},
        {"orientation", [](fw::TestDriver& d) { d.Select(IDC_SC_ORIENTATION, 3); }, {"2 12 03"},
         {"CMD2_IMAGE_ORIENTATION_SELECT command succeeded"}},
        {"field bit", [](fw::TestDriver& d) { d.Select(IDC_SC_SMPTE_FIELD_BIT, 1); }, {"2 09 01"},
         {"CMD2_SMPTE_FIELD_BIT command succeeded"}},
        {"pull-down", [](fw::TestDriver& d) { d.Select(IDC_SC_PULL_DOWN_SEQUENCE, 1); }, {"2 0B 01"},
         {"CMD2_PULL_DOWN_3_2_ENABLE command succeeded"}},
        {"pull-down offset", [](fw::TestDriver& d) { d.Select(IDC_SC_PULL_DOWN_OFFSET, 4); }, {"2 0C 04"},
         {"CMD2_PULL_DOWN_OFFSET command succeeded"}},
        {"re-sync", [](fw::TestDriver& d) { d.Select(IDC_SC_PULL_DOWN_RESYNC, 1); }, {"2 0D 01"},
         {"CMD2_PULL_DOWN_RESYNCHRONIZATION command succeeded"}},
        {"park", [](fw::TestDriver& d) { d.Click(IDC_SC_MIRROR_PARK); }, {"2 16 00"},
         {"CMD2_MIRROR_PARK command succeeded"}},
        {"unpark", [](fw::TestDriver& d) { d.Click(IDC_SC_MIRROR_PARK); }, {"2 16 01"},
         {"CMD2_MIRROR_PARK command succeeded"}},
        {"LUT-DG alone", [](fw::TestDriver& d) { d.Click(IDC_SC_LUT_DG_BYPASS); }, {"2 0F 00 02"},
         {"CMD2_LUT_BYPASS command succeeded"}},
        {"all three", [](fw::TestDriver& d) { d.Click(IDC_SC_LUT_AL_BYPASS), d.Click(IDC_SC_LUT_CLUT_BYPASS); },
         {"2 0F 00 03", "2 0F 00 07"}, {"CMD2_LUT_BYPASS command succeeded", "CMD2_LUT_BYPASS command succeeded"}},
        {"freeze", [](fw::TestDriver& d) { d.Click(IDC_SC_FREEZE); }, {"2 0E 01"},
         {"CMD2_IMAGE_FREEZE_ENABLE command succeeded"}},
        {"blank", [](fw::TestDriver& d) { d.Click(IDC_SC_BLANK); }, {"2 18 01 00"},
         {"CMD2_BLANK_IMAGE command succeeded"}},
        {"scaler bypass", [](fw::TestDriver& d) { d.Click(IDC_SC_SCALER_BYPASS); }, {"2 08 01"},
         {"CMD2_IMAGE_SCALER_BYPASS command succeeded"}},
        {"filter disable", [](fw::TestDriver& d) { d.Click(IDC_SC_FILTER_DISABLE); }, {"2 1A 01"},
         {"CMD2_IMAGE_FILTER_DISABLE command succeeded"}},
        {"24 left as it is", [](fw::TestDriver& d) { d.Focus(IDC_SC_VERTICAL_FREQUENCY), d.Focus(IDC_SC_GET_FREQUENCY); },
         {}, {}},
        {"23.976 Hz", [](fw::TestDriver& d) { d.Type(IDC_SC_VERTICAL_FREQUENCY, "23.976"), d.Focus(IDC_SC_GET_FREQUENCY); },
         {"2 13 01 5E 09", "4 13 00"}, {"CMD2_VERTICAL_FREQUENCY command succeeded"}},
        {"offset -0.5 Hz, by Enter", [](fw::TestDriver& d) { d.Type(IDC_SC_FREQUENCY_OFFSET, "-0.5"), d.PressKey(VK_RETURN); },
         {"2 19 00 CE"}, {"CMD2_VERTICAL_FREQUENCY_OFFSET command succeeded"}},
    };
    for (const Setting& s : settings) {
        // The record and the log are emptied before each row, so the comparison sees just the
        // traffic of that row and not the activation's.
        ClearAll();
        s.act(drv);
        EXPECT_EQ(Frames(), s.frames) << s.what;
        EXPECT_EQ(Log(), s.log) << s.what;
    }
    // The edit was typed as 23.976 but holds the value read back after the set, which has two
    // decimals.
    EXPECT_EQ(Shown(IDC_SC_VERTICAL_FREQUENCY), "23.98");
    // What the simulator ended up with must match the last row that touched each setting. The twin
    // box was left at dual 8 bits, the mirror unparked and the frame rate at 1 : 1, so the values
    // sent earlier (0x11, 0 and 0x42) are gone.
    const sim::Config state = sim_->State();
    EXPECT_EQ(state.displaySettings.at(sim::kCmd2DviDualTwinSourceTypeAndPacking), 0);
    EXPECT_EQ(state.displaySettings.at(sim::kCmd2MirrorPark), 1);
    EXPECT_EQ(state.lutBypass, 0x07);
    EXPECT_EQ(state.frequencyOffset, -50);
    EXPECT_EQ(state.frameRateMultiplication, 0x11);
}

// Entering 0 asks for automatic frequency. The page sends the set without data, waits, and only
// then reads the frequency again, so the measured value it shows comes from after the change.
TEST_F(SysConfigTest, AutomaticFrequencyIsReadBackAfterTheProjectorMeasured) {
    StartOnPage([](sim::Config& c) { c.frequencyAutomatic = false, c.frequencySetting = 4800, c.frequencyMeasured = 4800; });
    EXPECT_EQ(Shown(IDC_SC_VERTICAL_FREQUENCY), "48");
    ClearAll();
    // The test clock records its sleeps. Those from opening the link and reading the page are
    // dropped here, so that the single wait of 700 compared below belongs to the set.
    clock_->sleeps.clear();
    drv.Type(IDC_SC_VERTICAL_FREQUENCY, "0");
    drv.PressKey(VK_RETURN);
    EXPECT_EQ(Frames(), (Texts{"2 13 00", "4 13 00"}));
    EXPECT_EQ(clock_->sleeps, std::vector<int>{700});
    // In automatic mode the edit shows 0 and the actual rate appears in the current-frequency
    // field alone. That field keeps two decimals (48.00), while the edit drops trailing zeros
    // (48).
    EXPECT_EQ(Shown(IDC_SC_VERTICAL_FREQUENCY), "0");
    EXPECT_EQ(Shown(IDC_SC_CURRENT_FREQUENCY), "48.00");
}

// The limits are those of the encoded values in hundredths: 655.35 is 65535, the largest 16-bit
// number, and -1.28 to 1.27 is the range of a signed byte. 700 would need 70000 and 1.5 would need
// 150, so neither can be encoded.
TEST_F(SysConfigTest, OutOfRangeValuesAreRefusedUnsent) {
    StartOnPage();
    ClearAll();
    drv.ExpectMessageBox({.text = "Please enter a number between 0 and 655.35.", .icon = fw::Icon::Exclamation});
    drv.Type(IDC_SC_VERTICAL_FREQUENCY, "700");
    drv.PressKey(VK_RETURN);
    // The frequency goes back to a valid value first. Otherwise its own message box would come up
    // again when the page takes its values, in place of the offset's.
    drv.Type(IDC_SC_VERTICAL_FREQUENCY, "0");
    drv.Type(IDC_SC_FREQUENCY_OFFSET, "1.5");
    // Leaving the edit, then the click's own taking of the values: nothing goes out.
    const fw::ExpectedMessageBox offsetBox{.text = "Please enter a number between -1.28 and 1.27.",
                                           .icon = fw::Icon::Exclamation};
    drv.ExpectMessageBox(offsetBox);
    drv.ExpectMessageBox(offsetBox);
    // A click on another control takes the edits' values before acting. As the offset is still out
    // of range, the freeze request is held back as well, which the empty list below checks.
    drv.Click(IDC_SC_FREEZE);
    EXPECT_EQ(Frames(), Texts{});
}

// A refused setting: its log line, then the whole pass again, so the page shows what the
// projector holds (the combo box of the setting, the frame-rate multiplication's included).
TEST_F(SysConfigTest, ARefusedSettingReadsThePageAgain) {
    struct Refusal {
        const char* what;
        // The command the simulator is told to refuse. It goes into the refused sets, which
        // concern setting the value; the queries with the same code are still answered, or the
        // pass afterwards would fail.
        uint8_t code;
        std::function<void(fw::TestDriver&)> act;
        const char* logLine;
        int id;
        // The text of the value the projector kept. It is empty for the mirror park row, whose
        // control is a check box and is compared by its check state instead.
        std::string shownAfter;
    };
    // Each action picks something other than what the simulator holds, so a box that kept the
    // user's choice would be noticed. For the frame rate, row 10 is picked while the projector
    // holds 0x22, and the box must return to "2 : 2".
    const Refusal refusals[] = {
        {"orientation", sim::kCmd2ImageOrientationSelect, [](fw::TestDriver& d) { d.Select(IDC_SC_ORIENTATION, 2); },
         "*** ERROR ***    ERROR: CMD2_IMAGE_ORIENTATION_SELECT command failed !!", IDC_SC_ORIENTATION,
         "Upside Down Rear Projection"},
        {"frame rate", sim::kCmd2FrameRateMultiplication, [](fw::TestDriver& d) { d.Select(IDC_SC_FRAME_RATE, 10); },
         "*** ERROR ***    ERROR: CMD2_FRAME_RATE_MULTIPLICATION command failed !!", IDC_SC_FRAME_RATE, "2 : 2"},
        {"292-B", sim::kCmd2Port292BSource, [](fw::TestDriver& d) { d.Select(IDC_SC_292B, 3); },
         "*** ERROR ***    ERROR: Command failed (CMD2_PORT_292_B_SOURCE) (1) !!", IDC_SC_292B,
         "4:2:2 Packed, 12 bits/color"},
        {"park", sim::kCmd2MirrorPark, [](fw::TestDriver& d) { d.Click(IDC_SC_MIRROR_PARK); },
         "*** ERROR ***    ERROR: CMD2_MIRROR_PARK command failed !!", IDC_SC_MIRROR_PARK, ""},
    };
    StartOnPage([&](sim::Config& c) {
        c.displaySettings[sim::kCmd2ImageOrientationSelect] = 1;
        c.displaySettings[sim::kCmd2Port292BSource] = 1;
        c.frameRateMultiplication = 0x22;
        for (const Refusal& r : refusals) c.refusedSets.insert(r.code);
    });
    for (const Refusal& r : refusals) {
        ClearAll();
        r.act(drv);
        Texts frames = Frames();
        // Erasing the first element of an empty vector is undefined, so an action that sent
        // nothing has to stop the test here.
        ASSERT_FALSE(frames.empty()) << r.what;
        // The first request is the refused set itself. What remains must be exactly one pass,
        // without the two extra requests of a first activation.
        frames.erase(frames.begin());
        EXPECT_EQ(frames, kPass) << r.what;
        EXPECT_EQ(Log(), Texts{r.logLine}) << r.what;
        // The click has already checked the box by itself; the pass clears it again because the
        // mirror is still unparked on the projector.
        if (r.id == IDC_SC_MIRROR_PARK) EXPECT_EQ(Checked(r.id), BST_UNCHECKED) << r.what;
        else EXPECT_EQ(Shown(r.id), r.shownAfter) << r.what;
    }
}

}  // namespace

namespace {

// The requests of the first activation before the pass's queries: what the buttons depend on,
// then the version and the formatter type of the pass.
constexpr int kBeforePortQuery = 4;
// Built from the pass list by a lambda called on the spot. This relies on that list being defined
// earlier in the same source file, since such objects are initialized in the order of their
// definitions.
const Texts kFirstActivation = [] {
    Texts t = {"4 62 01", "4 68 20"};
    t.insert(t.end(), kPass.begin(), kPass.end());
    return t;
}();
constexpr char kNackAccessLine[] = "*** ERROR ***    ERROR: NACK message received !! (Invalid Access Privileges)";

// Four requests are let through and the fifth, the active port query, gets the NACK for missing
// access rights. That costs one message box and one empty combo box, but the replies behind it are
// still matched to their own controls.
TEST_F(SysConfigTest, NoAccessToTheActivePortStillReadsTheRest) {
    drv.ExpectMessageBox({.text = "Invalid Access Privilege!!"});
    StartOnPage([](sim::Config& c) { c.displaySettings[sim::kCmd2Port292ASource] = 3; },
                {Pass(kBeforePortQuery), Nack(0x20)});
    // A refusal does not shorten the pass: all 27 requests go out, the two after the pipelined
    // queries included.
    EXPECT_EQ(Frames(), kFirstActivation);
    EXPECT_EQ(Log(), Texts{kNackAccessLine});
    EXPECT_EQ(Shown(IDC_SC_ACTIVE_PORT), "");
    EXPECT_EQ(Shown(IDC_SC_292A), "4:4:4 Packed, 12 bits/color");
    EXPECT_EQ(Shown(IDC_SC_CURRENT_FREQUENCY), "24.00");
}

// The first reply lost: the pass ends, and the replies still due are taken off the link, so the
// next exchange (on any link type, the bridge's too, which never discards input) reads its own.
TEST_F(SysConfigTest, ALostFirstReplyEndsThePassWithoutLeavingRepliesBehind) {
    drv.ExpectMessageBox({.text = "An error occurred while retrieving the ACTIVE state !! (receive failed)"});
    // The measured frequency is set to 25 Hz so that the single read at the end of the test has a
    // value of its own to show.
    StartOnPage([](sim::Config& c) { c.frequencyMeasured = 2500; }, {Pass(kBeforePortQuery), Silence()});
    // The frame-rate multiplication and frequency queries are sent after the pipelined replies
    // have been handled. As the pass stops before that point, the last two of the 27 requests are
    // missing and 25 remain.
    Texts burst(kFirstActivation.begin(), kFirstActivation.end() - 2);
    EXPECT_EQ(Frames(), burst);
    // The reply taken for the lost one is the next query's.
    EXPECT_EQ(Log(), Texts{"*** ERROR ***    ERROR: Invalid response (CMD2_ACTIVE_DATA_PORT_SELECT) !!"});
    // The 292-A reply was used up in place of the lost one, and the pass stopped there, so its box
    // is not filled.
    EXPECT_EQ(Shown(IDC_SC_292A), "");
    ASSERT_NE(LinkTransport(), nullptr);
    // No byte may be waiting on the link. A leftover reply would be read as the answer to the next
    // request and shift each following exchange by one.
    EXPECT_EQ(LinkTransport()->BytesAvailable(), 0);
    ClearAll();
    // One more exchange proves that the link is in step again: a single query, its own reply of
    // 2500 shown as 25.00, and no error logged.
    drv.Click(IDC_SC_GET_FREQUENCY);
    EXPECT_EQ(Frames(), Texts{"4 13 00"});
    EXPECT_EQ(Shown(IDC_SC_CURRENT_FREQUENCY), "25.00");
    EXPECT_EQ(Log(), Texts{});
}

// The image filter's reply, the last of the pass, refused with a NACK of this reason.
class SysConfigFilterTest : public SysConfigTest {
protected:
    // The flag `reported` stands for two effects that go together: the failure brings up a message
    // box, and the check box stays enabled. The two refusals that mean the function cannot be used
    // are taken silently and disable it.
    void Run(uint8_t reason, bool reported, const Texts& log) {
        if (reported) drv.ExpectMessageBox({.text = "An error occurred while retrieving the ACTIVE state !!"});
        // The filter is set on the projector, so a check mark would reveal that a value was taken
        // from the refused reply. Passing 4 requests and then 20 more puts the NACK on the 25th,
        // the filter query.
        StartOnPage([](sim::Config& c) { c.displaySettings[sim::kCmd2ImageFilterDisable] = 1; },
                    {Pass(kBeforePortQuery + 20), Nack(reason)});
        // The frame-rate and frequency queries still follow, so a refused filter does not end the
        // pass.
        EXPECT_EQ(Frames(), kFirstActivation);
        EXPECT_EQ(Log(), log);
        // Not permitted or not available: cleared and off; another failure leaves it as it was.
        EXPECT_EQ(Ctl(IDC_SC_FILTER_DISABLE)->Enabled(), reported);
        EXPECT_EQ(Checked(IDC_SC_FILTER_DISABLE), BST_UNCHECKED);
    }
};

TEST_F(SysConfigFilterTest, NotAvailable) {
    Run(0x04, false, {"*** ERROR ***    ERROR: NACK message received !! (Function Not Available)"});
}
TEST_F(SysConfigFilterTest, NotPermitted) { Run(0x20, false, {kNackAccessLine}); }
// A busy system says nothing about whether the filter exists, so this refusal is reported and
// logged twice: once for the NACK, once for the command.
TEST_F(SysConfigFilterTest, OtherRefusal) {
    Run(0x01, true,
        {"*** ERROR ***    ERROR: NACK message received !! (System Busy)",
         "*** ERROR ***    ERROR: Invalid response for CMD2_IMAGE_FILTER_DISABLE !!"});
}

}  // namespace

namespace {

// The modular formatter's group by the formatter type: off without a formatter; on but not read
// for types 4 and 5; read otherwise. Its button needs the six boxes filled by a read.
TEST_F(SysConfigTest, ModularFormatterGroupFollowsTheFormatterType) {
    struct Case {
        uint8_t type;
        // Whether the group can be used and whether its boxes get filled are separate: type 4
        // enables the boxes but leaves them empty, and so the button stays off.
        bool enabled;
        bool read;
    };
    for (const Case& c : {Case{0, false, false}, Case{4, true, false}, Case{1, true, true}}) {
        StartOnPage([&](sim::Config& cfg) {
            // This entry answers the formatter type query, 4 68 30, which the pass sends ahead of
            // the pipelined queries because the type decides whether the configuration is asked
            // for.
            cfg.systemConfig[0x30].value = c.type;
            // Each I2C box has two bits of the first byte, from the lowest up: 0x24 holds 0, 1 and
            // 2, shown as 0x34, 0x36 and 0x38.
            cfg.modularFormatter = {0x24, 0x21};
        });
        const bool queried = CountRequests(0x94) == 1;
        EXPECT_EQ(queried, c.read) << int(c.type);
        EXPECT_EQ(Ctl(IDC_SC_I2C_RED)->Enabled(), c.enabled) << int(c.type);
        EXPECT_EQ(Ctl(IDC_SC_SET_FORMATTER)->Enabled(), c.read) << int(c.type);
        Texts boxes;
        for (int id : {IDC_SC_I2C_RED, IDC_SC_I2C_GREEN, IDC_SC_I2C_BLUE, IDC_SC_HUB_PORT1, IDC_SC_HUB_PORT2,
                       IDC_SC_HUB_PORT3})
            boxes.push_back(Shown(id));
        const Texts expected = c.read ? Texts{"0x34", "0x36", "0x38", "Green", "Green", "Green"} : Texts(6, "");
        EXPECT_EQ(boxes, expected) << int(c.type);
        // The fixture is torn down and set up again because each case needs a first activation.
        // The last SetUp leaves a complete fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(SysConfigTest, FormatterConfigGoesOutFromTheSixBoxesAndIsReadBack) {
    StartOnPage([](sim::Config& c) {
        c.systemConfig[0x30].value = 1;
        c.modularFormatter = {0x24, 0x21};
    });
    ClearAll();
    // Row 3 fills the two low bits of the first byte, turning 0x24 into 0x27. Blue on the third
    // port clears bit 5 of the second, turning 0x21 into 0x01. The four untouched boxes must go
    // out as they were read.
    drv.Select(IDC_SC_I2C_RED, 3);    // None
    drv.Select(IDC_SC_HUB_PORT3, 0);  // Blue
    EXPECT_EQ(Frames(), Texts{});     // nothing until the button
    drv.Click(IDC_SC_SET_FORMATTER);
    const Texts frames = Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], "2 94 00 27 01");
    // The read-back is counted rather than compared by position, so other requests may accompany
    // it as long as the configuration is read once.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "4 94 00"), 1);
    EXPECT_EQ(Log(), Texts{"CMD2_MODULAR_FORMATTER_CONFIGURATION command succeeded"});
    EXPECT_EQ(Shown(IDC_SC_I2C_RED), "None");
    EXPECT_EQ(Shown(IDC_SC_HUB_PORT3), "Blue");
}

// A failed read of the configuration leaves the six boxes empty, and nothing can be sent from
// them: the button stays off.
TEST_F(SysConfigTest, AFailedFormatterReadKeepsItsButtonOff) {
    // The 20 requests let through end with the orientation query, and the next one, the
    // configuration read, gets the NACK.
    StartOnPage(
        [](sim::Config& c) {
            c.systemConfig[0x30].value = 1;
            c.modularFormatter = {0x24, 0x21};
        },
        {Pass(kBeforePortQuery + 16), Nack(0x01)});
    EXPECT_EQ(Shown(IDC_SC_I2C_RED), "");
    EXPECT_EQ(Shown(IDC_SC_HUB_PORT1), "");
    EXPECT_TRUE(Ctl(IDC_SC_I2C_RED)->Enabled());
    EXPECT_FALSE(Ctl(IDC_SC_SET_FORMATTER)->Enabled());
    // A configuration whose ports the projector reports out of range is no better.
    sim_->Update([](sim::Config& c) { c.modularFormatter = {0x24, 0x03}; });
    // Leaving the tab and coming back activates the page again, which reads the changed
    // configuration.
    drv.SelectTab(0);
    drv.SelectTab(sysconfigtest::kSysConfigTab);
    // The first byte still decodes, but the low two bits of 0x03 give the first port the value 3,
    // which has no row. One empty box is enough to keep the button off.
    EXPECT_EQ(Shown(IDC_SC_I2C_RED), "0x34");
    EXPECT_EQ(Shown(IDC_SC_HUB_PORT1), "");
    EXPECT_FALSE(Ctl(IDC_SC_SET_FORMATTER)->Enabled());
}

TEST_F(SysConfigTest, ReleaseAndBoardDecideWhatThePageAsksAndShows) {
    struct Case {
        uint32_t version;
        uint8_t fmtBoard;
        bool offsetQueried;
        bool armShown;
        bool formatterShown;
    };
    // The first two cases sit on either side of build 229, where the offset query stops. The third
    // keeps that build and raises the major number to 13, which brings up the arm button. The last
    // has a formatter board value of 3, which hides the formatter controls and the offset edit,
    // though the offset is still queried.
    const Case cases[] = {
        {Release(228), 2, true, false, true},
        {Release(229), 2, false, false, true},
        {Release(229, 13), 2, false, true, true},
        {Release(100, 12), 3, true, false, false},
    };
    for (const Case& c : cases) {
        StartOnPage([&](sim::Config& cfg) {
            // The version is what query 4 62 01 returns and the board is what 4 68 20 returns, the
            // two requests sent before the first pass.
            cfg.versions[1] = c.version;
            cfg.systemConfig[0x20].value = c.fmtBoard;
        });
        const std::string what = std::to_string(c.version >> 24) + "." + std::to_string(c.version & 0xFFFF);
        EXPECT_EQ(CountRequests(0x19) == 1, c.offsetQueried) << what;
        EXPECT_EQ(Ctl(IDC_SC_ARM_SECURITY)->Visible(), c.armShown) << what;
        for (int id : {IDC_SC_FORMATTER_GROUP, IDC_SC_I2C_RED, IDC_SC_SET_FORMATTER, IDC_SC_FREQUENCY_OFFSET,
                       IDC_SC_OFFSET_LABEL})
            EXPECT_EQ(Ctl(id)->Visible(), c.formatterShown) << what << " " << id;
        TearDown();
        SetUp();
    }
}

TEST_F(SysConfigTest, ArmSecurityAsksAndTellsTheOutcome) {
    StartOnPage([](sim::Config& c) { c.versions[1] = Release(230, 13); });
    ClearAll();
    const fw::ExpectedMessageBox question{
        .text = "You are about to arm the security enclosure\nfor the Interface board in this projector.\n"
                "If this is your intent, click 'Yes'\notherwise click 'No'",
        .icon = fw::Icon::Question, .buttons = fw::Buttons::YesNo, .defaultButton = IDNO};
    // The second argument is the button the driver presses. Answering No must end the action with
    // a message and without a request.
    drv.ExpectMessageBox(question, IDNO);
    drv.ExpectMessageBox({.text = "Security enclosure not armed."});
    drv.Click(IDC_SC_ARM_SECURITY);
    EXPECT_EQ(Frames(), Texts{});
    drv.ExpectMessageBox(question, IDYES);
    drv.ExpectMessageBox({.text = "Security enclosure successfully armed", .icon = fw::Icon::Information});
    drv.Click(IDC_SC_ARM_SECURITY);
    EXPECT_EQ(Frames(), Texts{"2 9D 00"});
    // With a nonzero arm status the set itself is still sent, but the outcome is reported as not
    // armed, so the message follows the status and not merely an accepted request.
    sim_->Update([](sim::Config& c) { c.armStatus = 1; });
    drv.ExpectMessageBox(question, IDYES);
    drv.ExpectMessageBox({.text = "Security enclosure did NOT arm.\nCheck System Log for reason.",
                          .icon = fw::Icon::Exclamation});
    drv.Click(IDC_SC_ARM_SECURITY);
}

}  // namespace

namespace {

// Each dialog button opens its dialog modally over the page; nothing is read afterwards.
TEST_F(SysConfigTest, EachDialogButtonOpensItsDialog) {
    StartOnPage([](sim::Config& c) { c.versions[1] = Release(230); });
    struct Dialog {
        int button;
        const char* caption;
        int close;
    };
    const Dialog dialogs[] = {{IDC_SC_RTC_TIME, "RTC Time", IDCANCEL},
                              {IDC_SC_SCALAR_CALIBRATION, "Scalar Calibration", IDOK},
                              {IDC_SC_3D_CONTROLS, "3D Control", IDCANCEL},
                              {IDC_SC_TIMERS, "Timers", IDCANCEL},
                              {IDC_SC_GPIO, "GPIO Setup", IDCANCEL}};
    for (const Dialog& d : dialogs) {
        // Guards against a callback that was not run: without it, a button that opens nothing
        // would pass, since the checks inside would be skipped.
        bool opened = false;
        // Queued before the click because the dialog is modal: the click returns only once the
        // dialog has closed, so the checks and the closing have to run from within its message
        // loop.
        drv.OnNextLoop([&] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->GetWindowText(), d.caption);
            opened = true;
            // Drops what the dialog asked while opening. From here on, closing it and returning to
            // the page must send nothing.
            ClearAll();
            drv.Click(d.close);
        });
        drv.Click(d.button);
        EXPECT_TRUE(opened) << d.caption;
        EXPECT_EQ(Frames(), Texts{}) << d.caption;
    }
}

}  // namespace

namespace {

// Values the projector may hold but the boxes have no row for leave them empty.
TEST_F(SysConfigTest, ValuesWithoutARowLeaveTheirBoxEmpty) {
    struct Case {
        uint8_t twin;
        uint8_t frameRate;
        const char* twinShown;
        const char* frameRateShown;
    };
    // The twin values 3 and 19 lie just past the last dual and twin formats, and 16 is the first
    // twin format. The cases also pair an empty box with a filled one, so one unknown value must
    // not blank the other box.
    const Case cases[] = {
        {3, 0x12, "", ""},  // n 2, m 1
        {16, 0x61, "Twin: 8 bits/color, Unpacked", "6 : 1"},
        {19, 0x22, "", "2 : 2"},
    };
    for (const Case& c : cases) {
        StartOnPage([&](sim::Config& cfg) {
            cfg.displaySettings[sim::kCmd2DviDualTwinSourceTypeAndPacking] = c.twin;
            cfg.frameRateMultiplication = c.frameRate;
        });
        EXPECT_EQ(Shown(IDC_SC_DVI_DUAL_TWIN), c.twinShown) << int(c.twin);
        EXPECT_EQ(Shown(IDC_SC_FRAME_RATE), c.frameRateShown) << int(c.frameRate);
        // A value without a row is not treated as an error, so no log line is expected.
        EXPECT_EQ(Log(), Texts{}) << int(c.twin);
        TearDown();
        SetUp();
    }
}

}  // namespace
