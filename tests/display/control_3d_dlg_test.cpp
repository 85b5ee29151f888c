// The 3D control dialog, opened from the Sys-Config page, end to end against the projector
// simulator over loopback TCP: what it reads and shows, the exact configuration bytes of each
// change, the phase encoded and shown through its display rounding, the dark-time read-back
// after the projector applied it, no send after a failed read, the re-read after a refusal,
// and the release gate.
#include <functional>
#include <string>
#include <vector>

#include "display/3d_control_dlg.h"
#include "tests/display/sys_config_fixture.h"

namespace {

using sysconfigtest::Release;
using sysconfigtest::Texts;

// Opens the 3D dialog from the page and drives it through callbacks, comparing the frames the
// simulator received with the text the dialog shows. A test first sets the simulator's state, then
// opens the dialog, and clears the recorded frames before each step it wants to judge alone.
// Several tests finish by checking the state the simulator was left with. Multi-byte values in the
// frames are little-endian.
constexpr uint32_t kFirst3dRelease = Release(178);
// The three reads in the order the dialog sends them: configuration bytes, dark time, then delay
// and phase. Opening the dialog puts the version query 4 62 01 in front of them.
const Texts kReadAll = {"4 70 00", "4 71 00", "4 72 00"};

class Control3dTest : public sysconfigtest::SysConfigTest {
protected:
    // The page on a projector of a release with 3D; nothing recorded yet.
    void OnPage(const std::function<void(sim::Config&)>& change = nullptr) {
        // The release is set before `change` runs, so a test can still override it, as the one for
        // too old a release does.
        StartOnPage([&](sim::Config& c) {
            c.versions[1] = kFirst3dRelease;
            if (change) change(c);
        });
        // Drops what starting the page recorded, so that Frames() begins with the version query of
        // the dialog.
        ClearAll();
    }
    void Open(const std::function<void(CWnd& dlg)>& user) { OpenDialog(IDC_SC_3D_CONTROLS, IDD_3D_CONTROL, user); }
    static std::string In(CWnd& dlg, int id) { return ShownIn(dlg, id); }
    // The order of the ids is the order of each expected list; index 0 is the input reference.
    static Texts Boxes(CWnd& dlg) {
        Texts out;
        for (int id : {IDC_3D_INPUT_REFERENCE, IDC_3D_INPUT_GPI, IDC_3D_DISPLAY_REFERENCE, IDC_3D_DISPLAY_GPI,
                       IDC_3D_DOMINANCE, IDC_3D_OUTPUT_POLARITY, IDC_3D_OUTPUT_GPO})
            out.push_back(In(dlg, id));
        return out;
    }
};

TEST_F(Control3dTest, ShowsWhatTheProjectorHoldsAndSendsEachChangeAsItsFourBytes) {
    OnPage([](sim::Config& c) {
        // 0xE6 holds three fields: the low four bits, 6, are the input reference, the next three,
        // also 6, the display reference, and the top bit the dominance, here Right. The upper half
        // of 0x30 gives GPI 3.
        c.control3d = {0xE6, 0x30, 0x00, 0x00};
        c.darkTimeUs = 640;
        c.lrReferenceDelayUs = -120;
        // 8194 * 360 / 65536 is 45.011 degrees, which the dialog shows as 45.01.
        c.lrReferencePhase = 8194;
    });
    Open([&](CWnd& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "3D Control");
        EXPECT_EQ(Frames(), (Texts{"4 62 01", "4 70 00", "4 71 00", "4 72 00"}));
        EXPECT_EQ(Boxes(dlg), (Texts{"Use \"White Line Code\" (polarity = true)", "GPI 3",
                                     "Use assigned GPI (polarity = inverted)", "None", "Right (R1L1 R2L2)", "Inverted",
                                     "None"}));
        EXPECT_EQ(In(dlg, IDC_3D_DARK_TIME), "640");
        EXPECT_EQ(In(dlg, IDC_3D_ACTUAL_DARK_TIME), "652");
        EXPECT_EQ(In(dlg, IDC_3D_DELAY), "-120");
        EXPECT_EQ(In(dlg, IDC_3D_PHASE), "45.01");
        struct Change {
            int id;
            int row;
            const char* frame;
        };
        // The rows build on each other, since each set carries all four bytes with the earlier
        // changes in them; reordering them changes the expected frames. Row 7 of the output GPO
        // becomes 0x70 in the last byte, and dominance row 0 clears the top bit, turning E6 into
        // 66.
        const Change changes[] = {
            {IDC_3D_OUTPUT_GPO, 7, "2 70 00 E6 30 00 70"},
            {IDC_3D_DISPLAY_GPI, 8, "2 70 00 E6 30 80 70"},
            {IDC_3D_DOMINANCE, 0, "2 70 00 66 30 80 70"},
            {IDC_3D_INPUT_REFERENCE, 9, "2 70 00 69 30 80 70"},
        };
        for (const Change& c : changes) {
            ClearAll();
            drv.Select(dlg, c.id, c.row);
            EXPECT_EQ(Frames(), Texts{c.frame}) << c.frame;
            EXPECT_EQ(Log(), Texts{}) << c.frame;
        }
    });
    EXPECT_EQ(sim_->State().control3d, (std::array<uint8_t, 4>{0x69, 0x30, 0x80, 0x70}));
}

TEST_F(Control3dTest, RepliesOutsideTheFieldsLeaveTheirBoxesEmpty) {
    // The input reference 0xC and the upper halves 9, 9 and 8 of the other bytes match no row, so
    // those boxes stay empty. The remaining fields of the same bytes are still shown.
    OnPage([](sim::Config& c) { c.control3d = {0x0C, 0x95, 0x90, 0x80}; });
    Open([&](CWnd& dlg) { EXPECT_EQ(Boxes(dlg), (Texts{"", "", "Not Used", "", "Left (L1R1 L2R2)", "True", ""})); });
}

// The phase goes out as its code and shows as the projector will hold it.
TEST_F(Control3dTest, PhaseIsEncodedAndShownThroughItsDisplayRounding) {
    OnPage();
    Open([&](CWnd& dlg) {
        struct Phase {
            const char* typed;
            const char* frame;
            const char* shown;
        };
        // The code is degrees * 65536 / 360 in a signed 16-bit word, after two bytes of delay. 45
        // gives 0x2000, sent as 00 20. 180 would give 32768, one too many, so 0x7FFF goes out and
        // shows as 179.995.
        const Phase phases[] = {
            {"180", "2 72 00 00 00 FF 7F", "179.995"},
            {"-180", "2 72 00 00 00 00 80", "-180"},
            {"45", "2 72 00 00 00 00 20", "45"},
            {"45.0111", "2 72 00 00 00 02 20", "45.01"},
            {"-179.99", "2 72 00 00 00 02 80", "-179.99"},
        };
        for (const Phase& p : phases) {
            ClearAll();
            drv.Type(dlg, IDC_3D_PHASE, p.typed);
            drv.Focus(IDC_3D_ACTUAL_DARK_TIME);
            EXPECT_EQ(Frames(), Texts{p.frame}) << p.typed;
            EXPECT_EQ(In(dlg, IDC_3D_PHASE), p.shown) << p.typed;
        }
        ClearAll();
        drv.Type(dlg, IDC_3D_DELAY, "-32768");
        drv.PressKey(VK_RETURN);
        const Texts frames = Frames();
        // front() on an empty vector is undefined, so the test must stop here if nothing was sent.
        ASSERT_FALSE(frames.empty());
        // Delay and phase share one frame: 00 80 is -32768, and 02 80 is the phase left by the
        // last row above.
        EXPECT_EQ(frames.front(), "2 72 00 00 80 02 80");
    });
    EXPECT_EQ(sim_->State().lrReferenceDelayUs, -32768);
}

TEST_F(Control3dTest, DarkTimeIsReadBackAfterTheProjectorAppliedIt) {
    OnPage();
    Open([&](CWnd& dlg) {
        ClearAll();
        clock_->sleeps.clear();
        drv.Type(dlg, IDC_3D_DARK_TIME, "800");
        drv.Focus(IDC_3D_ACTUAL_DARK_TIME);
        // 800 is 0x0320, sent as 20 03. The read that follows fetches the actual dark time, which
        // the simulator reports as 812.
        EXPECT_EQ(Frames(), (Texts{"2 71 00 20 03", "4 71 00"}));
        EXPECT_EQ(clock_->sleeps, std::vector<int>{300});
        EXPECT_EQ(In(dlg, IDC_3D_ACTUAL_DARK_TIME), "812");
        ClearAll();
        // The box is expected before the typing that provokes it. 70000 does not fit in 16 bits,
        // so no frame may go out.
        drv.ExpectMessageBox({.text = "Please enter an integer between 0 and 65535.", .icon = fw::Icon::Exclamation});
        drv.Type(dlg, IDC_3D_DARK_TIME, "70000");
        drv.Focus(IDC_3D_ACTUAL_DARK_TIME);
        EXPECT_EQ(Frames(), Texts{});
        drv.Type(dlg, IDC_3D_DARK_TIME, "800");
        drv.Focus(IDC_3D_ACTUAL_DARK_TIME);
    });
}

// After a failed read nothing is sent from the boxes it left empty: the change reads again.
TEST_F(Control3dTest, AFailedReadSendsNothingUntilTheValuesAreRead) {
    OnPage([](sim::Config& c) { c.control3d = {0x02, 0x10, 0x00, 0x00}; });
    sim::Fault nack;
    nack.kind = sim::Fault::Nack;
    nack.nack0 = 0x01;
    sim::Fault pass;
    pass.kind = sim::Fault::Delay;
    pass.count = 1;  // the version
    // Faults are used up in the order they were pushed: the first lets the version query through,
    // the second refuses the read after it.
    sim_->PushFault(pass);
    sim_->PushFault(nack);
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Boxes(dlg), Texts(7, ""));
        ClearAll();
        drv.Select(dlg, IDC_3D_OUTPUT_GPO, 1);
        EXPECT_EQ(Frames(), kReadAll);
        EXPECT_EQ(Boxes(dlg)[0], "Use assigned GPI (polarity = true)");
        ClearAll();
        // The first selection was spent on reading again, so the same row is chosen once more; now
        // its 0x10 joins the bytes just read.
        drv.Select(dlg, IDC_3D_OUTPUT_GPO, 1);
        EXPECT_EQ(Frames(), Texts{"2 70 00 02 10 00 10"});
    });
    EXPECT_EQ(sim_->State().control3d, (std::array<uint8_t, 4>{0x02, 0x10, 0x00, 0x10}));
}

TEST_F(Control3dTest, ARefusedChangeReadsTheDialogAgain) {
    OnPage([](sim::Config& c) { c.control3d = {0x02, 0x10, 0x00, 0x00}; });
    Open([&](CWnd& dlg) {
        ClearAll();
        sim::Fault nack;
        nack.kind = sim::Fault::Nack;
        nack.nack0 = 0x04;
        // Pushed only after the dialog has opened, so that the refusal meets the set and not one
        // of the opening reads.
        sim_->PushFault(nack);
        drv.Select(dlg, IDC_3D_INPUT_REFERENCE, 5);
        Texts expected = {"2 70 00 05 10 00 00"};
        expected.insert(expected.end(), kReadAll.begin(), kReadAll.end());
        EXPECT_EQ(Frames(), expected);
        // The box is back at the text for 2, the value the projector kept, instead of the refused
        // 5.
        EXPECT_EQ(Boxes(dlg)[0], "Use assigned GPI (polarity = true)");
        ClearAll();
        drv.Click(IDOK);  // "Update Window" reads and stays
        EXPECT_EQ(Frames(), kReadAll);
    });
}

TEST_F(Control3dTest, TooOldAReleaseGetsNoDialog) {
    // One below the first accepted release, to pin the boundary. The version query is then the
    // only frame sent.
    OnPage([](sim::Config& c) { c.versions[1] = Release(177); });
    drv.ExpectMessageBox({.text = "Projector software too old for 3D Control !!\r\nRelease 8.0 or later required."});
    drv.Click(IDC_SC_3D_CONTROLS);
    EXPECT_EQ(Frames(), Texts{"4 62 01"});
}

}  // namespace
