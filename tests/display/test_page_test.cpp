// The Test page and its self-test dialog end to end against the projector simulator over
// loopback TCP: the refresh's queries in flight and what it shows by release, the test-pattern
// buttons, the older overlay controls with the exact bytes they send and their log lines, and
// the self-tests run one after another.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/test_page.h"
#include "link/projector_file_type.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "platform/socket.h"
#include "simulator/projector_fs.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using namespace std::string_literals;
using projcommtest::Texts;

constexpr int kTestTab = 4;

using projcommtest::Sent;

// Type 4 is a query and type 2 a setting. cmd3 0x01 is the version slot that StartOnPage fills, so
// the reply tells the page which build it talks to.
const Sent kVersionQuery{4, 0x62, 0x01, ""};
const Sent kPatternQuery{4, 0x11, 0x00, ""};

// The tests follow one scheme: bring up simulator, link and page, empty the recorders with
// Restart, act as the user would, then compare frames and log lines exactly. An extra frame
// therefore fails a test as surely as a missing one.
class TestPageTest : public projcommtest::ProjCommTest {
protected:
    // The simulator with the main application at `build`, the link over TCP, then the Test tab.
    sim::Projector& StartOnPage(uint32_t build, const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Projector& projector = Start([&](sim::Config& c) {
            // The build sits in the low bits, so 228 gives 0x080000E4. It is set before the test's
            // own change runs, which can still override it.
            c.versions[0x01] = 0x08000000u | build;
            if (change) change(c);
        });
        // The link has to be up before the tab is selected, because selecting it starts the
        // refresh. Restart in between drops the traffic of connecting, so the first frames
        // recorded are the refresh's own.
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        Restart();
        drv.SelectTab(Sheet(), kTestTab);
        return projector;
    }
    void Restart() {
        ClearLog();
        sim_->ClearReceived();
    }
    CTest& Page() { return g_pKinetraSheet->TestPage(); }
    fw::Window* Control(int id) { return Page().GetSafeHwnd()->FindChild(id); }
    std::string Text(int id) { return Control(id)->text; }
    // Gives -1 when nothing is selected. The cast yields null for other kinds of control, so the
    // id must be a combo box's.
    int Selected(int id) { return dynamic_cast<CComboBox*>(Page().GetDlgItem(id))->GetCurSel(); }
    std::vector<Sent> SentRequests() { return projcommtest::SentRequests(*sim_); }
    // The requests of one command, the refresh after it left out.
    std::vector<Sent> Commands(int cmd2) {
        std::vector<Sent> out;
        for (const Sent& s : SentRequests())
            if (s.cmd2 == cmd2 && s.type == 2) out.push_back(s);
        return out;
    }
    // Types a value into an edit and leaves it with Enter.
    void Enter(int id, const std::string& text) {
        drv.Type(Page(), id, text);
        drv.Focus(id);
        drv.PressKey(VK_RETURN);
    }
};

// ---- the refresh ----------------------------------------------------------------------------------

TEST_F(TestPageTest, BuildsUpTo228ReadTheOlderOverlayStateInOnePipeline) {
    StartOnPage(228, [](sim::Config& c) {
        c.compositeMode = 9;
        c.fadeValue = {17, 200};
        c.viewPortColumn = {100, 2047};
        c.viewPortRow = {5, 1637};
        c.overlayFrameBuffer = {2, 3};
        c.testPatternMode = 0x11;
        c.testPatternFrequency = 4800;
    });
    // The version comes first because its answer decides what else is read. For build 228 eight
    // queries follow: compositing, both fades, view port and frame buffer for planes 0 and 1, then
    // the pattern. The comparison keeps the order, so reordering the pipeline fails here.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{kVersionQuery, {4, 0x50, 0, ""}, {4, 0x51, 0, ""}, {4, 0x52, 0, ""},
                                                 {4, 0x8D, 0, ""}, {4, 0x8D, 1, ""}, {4, 0x8E, 0, ""}, {4, 0x8E, 1, ""},
                                                 kPatternQuery}));
    EXPECT_TRUE(fw::IsEffectivelyVisible(Control(IDC_TEST_OVERLAY_NOTE)));
    EXPECT_TRUE(fw::IsEffectivelyVisible(Control(IDC_TEST_FADE_B_SET)));
    EXPECT_EQ(Selected(IDC_TEST_COMPOSITING), 9);
    EXPECT_EQ(Control(IDC_TEST_COMPOSITING)->text, "Plane A over Plane B");
    // The simulator stores view ports by axis and the page shows them by plane: columns {100,
    // 2047} and rows {5, 1637} must come out as 100, 5 for A and 2047, 1637 for B.
    EXPECT_EQ((Texts{Text(IDC_TEST_FADE_A_VALUE), Text(IDC_TEST_FADE_B_VALUE), Text(IDC_TEST_VIEW_PORT_A_COLUMN),
                     Text(IDC_TEST_VIEW_PORT_A_ROW), Text(IDC_TEST_VIEW_PORT_B_COLUMN), Text(IDC_TEST_VIEW_PORT_B_ROW)}),
              (Texts{"17", "200", "100", "5", "2047", "1637"}));
    EXPECT_EQ(Selected(IDC_TEST_FRAME_BUFFER_A), 2);
    EXPECT_EQ(Selected(IDC_TEST_FRAME_BUFFER_B), 3);
    EXPECT_EQ(Text(IDC_TEST_PATTERN_STATUS), "Test Pattern ON (48.00 Hz)\r\nAlternating Checkerboard");
    EXPECT_EQ(Text(IDC_TEST_FREQUENCY), "48");
    EXPECT_EQ(Control(IDC_TEST_OVERLAY_CURRENT)->check, BST_CHECKED);
    EXPECT_TRUE(Log().empty());
}

TEST_F(TestPageTest, LaterBuildsReadOnlyThePatternAndHideTheOlderControls) {
    struct Case {
        const char* name;
        uint8_t mode;
        uint16_t hundredths;
        const char* status;
    };
    // Mode 0x00 shows no frequency although 2400 is set. The name BARS is stored for every row but
    // may appear for mode 0x01 alone, so a name leaking into a calibration status would be caught.
    const Case cases[] = {
        {"off", 0x00, 2400, "Test Pattern OFF"},
        {"calibration red at 24 Hz", 0x21, 2400, "Calibration Test Pattern ON (24.00 Hz)\r\nUncorrected Red"},
        {"calibration black", 0x24, 6000, "Calibration Test Pattern ON (60.00 Hz)\r\nUncorrected Black"},
        {"a file", 0x01, 2500, "Test Pattern ON (25.00 Hz)\r\nBARS"},
    };
    // One above the last build with the older overlay state, so the two refresh tests pin the
    // limit from both sides.
    sim::Projector& projector = StartOnPage(229);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{kVersionQuery, kPatternQuery}));
    for (int id : {IDC_TEST_OVERLAY_NOTE, IDC_TEST_COMPOSITING, IDC_TEST_DISPLAY_RECTANGLE, IDC_TEST_FADE_A_VALUE,
                   IDC_TEST_FRAME_BUFFER_B, IDC_TEST_OVERLAY_LABEL_FIRST})
        EXPECT_FALSE(fw::IsEffectivelyVisible(Control(id))) << id;
    EXPECT_TRUE(fw::IsEffectivelyVisible(Control(IDC_TEST_SELF_TESTS)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        projector.Update([&](sim::Config& s) {
            s.testPatternMode = c.mode;
            s.testPatternFrequency = c.hundredths;
            s.testPatternName = "BARS";
        });
        // A change in the simulator does not reach the page by itself. Leaving the tab and coming
        // back makes it refresh and read the new pattern.
        drv.SelectTab(Sheet(), 0);
        drv.SelectTab(Sheet(), kTestTab);
        EXPECT_EQ(Text(IDC_TEST_PATTERN_STATUS), c.status);
    }
    // A reply the page cannot read shows "?" and no frequency.
    projector.SetHandler(0x11, [](const sim::Request& r, std::vector<sim::Frame>* out) {
        out->push_back(sim::MakeNack(0x11, r.frame.cmd3, 0x04));
        return true;
    });
    drv.SelectTab(Sheet(), 0);
    drv.SelectTab(Sheet(), kTestTab);
    EXPECT_EQ(Text(IDC_TEST_PATTERN_STATUS), "?");
    EXPECT_EQ(Text(IDC_TEST_FREQUENCY), "0");
}

// A reply that comes too late puts the rest of the pipeline out of step; what is still due is
// dropped, so that on the bridge (which never flushes by itself) the next exchange reads its own.
TEST_F(TestPageTest, RepliesLeftOverByALateOneAreNotTakenForTheNextExchange) {
    // StartOnPage would connect over TCP and refresh at once. Here the bridge link and the slow
    // handler must both be in place before the page is first shown.
    sim::Projector& projector = Start([](sim::Config& c) {
        c.versions[0x01] = 0x08000000u | 228;
        c.fadeValue = {42, 0};
    });
    // Listening on port 0 lets the system pick an unused port. The descriptor is closed once the
    // number is known, which frees the port for the bridge.
    const int fd = plat::TcpListen(0, plat::kLoopback);
    const uint16_t port = plat::LocalPort(fd);
    close(fd);
    ASSERT_TRUE(projector.ConnectBridge(plat::kLoopback, port));
    LinkOpenBridge(port);
    ASSERT_EQ(LinkType(), LINK_BRIDGE);
    // The composite reply goes out long after its reader gave up; the others wait behind it.
    projector.SetHandler(0x50, [](const sim::Request& r, std::vector<sim::Frame>* out) {
        // The late reply carries 3, unlike the fade value 42, so a composite reply taken for the
        // fade would be visible in the edit.
        out->push_back({.type = 5, .cmd2 = 0x50, .cmd3 = r.frame.cmd3, .data = {3}, .pauseMs = 600});
        return true;
    });
    drv.ExpectMessageBox(Plain("An error occurred while retrieving current overlay settings !!"));
    drv.SelectTab(Sheet(), kTestTab);
    Restart();
    drv.Click(Page(), IDC_TEST_FADE_A_GET);
    EXPECT_EQ(Text(IDC_TEST_FADE_A_VALUE), "42");
    EXPECT_TRUE(Log().empty());
}

// ---- test patterns --------------------------------------------------------------------------------

TEST_F(TestPageTest, PatternButtonsSetThePatternAndShowWhatTheProjectorReports) {
    // The frequency shown is the one of the pattern on, 24 Hz.
    sim::Projector& projector = StartOnPage(229, [](sim::Config& c) {
        c.testPatternMode = 0x11;
        c.testPatternFrequency = 2400;
    });
    projector.Fs()->AddNamed(kKindTga, "BARS", std::vector<uint8_t>(4, 1));
    Restart();
    drv.Click(Page(), IDC_TEST_CHECKERBOARD);
    // cmd3 carries the pattern and the data its frequency in hundredths of a hertz, low byte
    // first: 24 Hz is 2400 = 0x0960, sent as 60 09.
    EXPECT_EQ(Commands(0x11), (std::vector<Sent>{{2, 0x11, 0x11, "\x60\x09"s}}));
    EXPECT_EQ(Text(IDC_TEST_PATTERN_STATUS), "Test Pattern ON (24.00 Hz)\r\nAlternating Checkerboard");

    // A new frequency goes out alone when the edit is left.
    Restart();
    Enter(IDC_TEST_FREQUENCY, "50");
    // cmd3 0xFF sets the frequency and leaves the pattern alone. 50 Hz is 5000 = 0x1388, sent as
    // 88 13.
    EXPECT_EQ(Commands(0x11), (std::vector<Sent>{{2, 0x11, 0xFF, "\x88\x13"s}}));
    EXPECT_EQ(Text(IDC_TEST_PATTERN_STATUS), "Test Pattern ON (50.00 Hz)\r\nAlternating Checkerboard");
    // This has to happen before the loop's Restart, or the extra command would be counted with
    // those of the file picker.
    drv.Focus(IDC_TEST_SELECT_PATTERN);  // leaving the edit sends the frequency once more

    // A TGA file over the pattern shown (the box is checked from the start), then alone.
    for (bool overlay : {true, false}) {
        SCOPED_TRACE(overlay ? "overlaid" : "alone");
        Restart();
        if (!overlay) drv.Click(Page(), IDC_TEST_OVERLAY_CURRENT);
        // The picker is modal, so the click that opens it does not return until it closes. The
        // steps inside it are queued beforehand and run from its message loop.
        drv.OnNextLoop([this] {
            EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Select File...");
            EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select Test Pattern");
            drv.Select(IDC_PICKER_FILE_LIST, 0);
            drv.Click(IDOK);
        });
        drv.Click(Page(), IDC_TEST_SELECT_PATTERN);
        // The data is the two frequency bytes and the file name without a terminator. The literal
        // is split before BARS because B and A are hex digits and would be read as part of the
        // \x13 escape.
        EXPECT_EQ(Commands(0x11), (std::vector<Sent>{{2, 0x11, overlay ? 0x02 : 0x01, "\x88\x13" "BARS"s}}));
        EXPECT_EQ(Text(IDC_TEST_PATTERN_STATUS), "Test Pattern ON (50.00 Hz)\r\nBARS");
    }

    Restart();
    drv.Click(Page(), IDC_TEST_PATTERN_OFF);
    EXPECT_EQ(Commands(0x11), (std::vector<Sent>{{2, 0x11, 0x00, ""}}));
    EXPECT_EQ(Text(IDC_TEST_PATTERN_STATUS), "Test Pattern OFF");
    EXPECT_EQ(Text(IDC_TEST_FREQUENCY), "50");  // off keeps the frequency shown
    EXPECT_EQ(Log(), (Texts{"CMD2_TEST_PATTERN_ENABLE command completed"}));

    // A frequency out of range is refused by the page and nothing goes out.
    Restart();
    // The frequency travels as a 16-bit count of hundredths, which ends at 65535, hence 655.35.
    // The 700 typed here would need 70000.
    drv.ExpectMessageBox({.text = "Please enter a number between 0 and 655.35.", .icon = fw::Icon::Exclamation});
    Enter(IDC_TEST_FREQUENCY, "700");
    EXPECT_TRUE(Commands(0x11).empty());
}

// ---- the older overlay controls -----------------------------------------------------------------

TEST_F(TestPageTest, DisplayRectangleSendsItsThirteenBytes) {
    struct Case {
        const char* name;
        int plane, mode;
        bool preMultiplied;
        // In these rows the byte is twice the mode plus the plane, plus 0x20 when not
        // pre-multiplied. Mode 9 on plane 1 gives 18 + 1 + 32 = 0x33, or 0x13 pre-multiplied; mode
        // 14 on plane 0 gives 28 + 32 = 0x3C.
        uint8_t byte0;
    };
    const Case cases[] = {
        {"plane B, Rectangle over Existing", 1, 9, false, 0x33},
        {"the same pre-multiplied", 1, 9, true, 0x13},
        {"plane A, Existing atop Rectangle", 0, 14, false, 0x3C},
    };
    sim::Projector& projector = StartOnPage(228);
    drv.Type(Page(), IDC_TEST_RECT_RED, "1");
    drv.Type(Page(), IDC_TEST_RECT_GREEN, "2");
    drv.Type(Page(), IDC_TEST_RECT_BLUE, "3");
    drv.Type(Page(), IDC_TEST_RECT_ALPHA, "255");
    drv.Type(Page(), IDC_TEST_RECT_FIRST_COLUMN, "258");
    drv.Type(Page(), IDC_TEST_RECT_FIRST_ROW, "3");
    drv.Type(Page(), IDC_TEST_RECT_LAST_COLUMN, "1919");
    drv.Type(Page(), IDC_TEST_RECT_LAST_ROW, "65535");
    // The mode is checked before the plane: with neither chosen the page asks for the mode, and
    // with a mode chosen it asks for the plane. Neither click may send a rectangle.
    drv.ExpectMessageBox(Plain("Select a mode first !!"));
    drv.Click(Page(), IDC_TEST_DISPLAY_RECTANGLE);
    drv.Select(Page(), IDC_TEST_RECT_MODE, 1);
    drv.ExpectMessageBox(Plain("Select a plane first !!"));
    drv.Click(Page(), IDC_TEST_DISPLAY_RECTANGLE);
    EXPECT_TRUE(Commands(0x55).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        drv.Select(Page(), IDC_TEST_RECT_PLANE, c.plane);
        drv.Select(Page(), IDC_TEST_RECT_MODE, c.mode);
        // A click toggles the box and the page keeps its state between rows, so it is clicked when
        // its state differs from the row's.
        if ((Control(IDC_TEST_PRE_MULTIPLIED)->check == BST_CHECKED) != c.preMultiplied)
            drv.Click(Page(), IDC_TEST_PRE_MULTIPLIED);
        drv.Click(Page(), IDC_TEST_DISPLAY_RECTANGLE);
        // After the first byte come blue, green, red and alpha, then four 16-bit values, low byte
        // first: 258 = 0x0102 as 02 01, 3 as 03 00, 1919 = 0x077F as 7F 07 and 65535 as FF FF.
        // That makes 1 + 4 + 8 = 13 bytes. The s suffix keeps the zero byte inside the literal
        // from ending it.
        const std::string data = std::string(1, static_cast<char>(c.byte0)) + "\x03\x02\x01\xFF\x02\x01\x03\x00\x7F\x07\xFF\xFF"s;
        EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x55, 0, data}}));
        EXPECT_EQ(Log(), (Texts{"CMD2_DISPLAY_RECTANGLE completed"}));
        EXPECT_EQ(projector.State().displayRectangle[static_cast<size_t>(c.plane)],
                  std::vector<uint8_t>(data.begin(), data.end()));
    }
}

TEST_F(TestPageTest, CompositingAndFrameBufferRefusedClearTheirSelection) {
    sim::Projector& projector = StartOnPage(228);
    Restart();
    drv.Select(Page(), IDC_TEST_COMPOSITING, 5);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x50, 0, "\x05"}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_COMPOSITE_CONTROL command succeeded"}));
    EXPECT_EQ(Selected(IDC_TEST_COMPOSITING), 5);

    for (uint8_t code : {uint8_t{0x50}, uint8_t{0x8E}}) {
        // The code is captured by value because the handler runs after the loop variable is gone.
        // The reply is an acknowledgement of type 3 with its status in cmd3, where 1 means the
        // command failed.
        projector.SetHandler(code, [code](const sim::Request&, std::vector<sim::Frame>* out) {
            out->push_back({.type = 3, .cmd2 = code, .cmd3 = 1});
            return true;
        });
    }
    Restart();
    drv.Select(Page(), IDC_TEST_COMPOSITING, 7);
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: CMD2_COMPOSITE_CONTROL command failed !!"}));
    // The list is left empty, neither showing the refused 7 nor going back to the accepted 5.
    EXPECT_EQ(Selected(IDC_TEST_COMPOSITING), -1);

    Restart();
    drv.Select(Page(), IDC_TEST_FRAME_BUFFER_B, 1);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x8E, 1, "\x01"}}));
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: CMD2_OVERLAY_FRAME_BUFFER_CONTROL command failed !!"}));
    EXPECT_EQ(Selected(IDC_TEST_FRAME_BUFFER_B), -1);
}

TEST_F(TestPageTest, ViewPortsGoOutWhenChangedAndFadesOnlyWithinTheirRange) {
    sim::Projector& projector = StartOnPage(228, [](sim::Config& c) { c.viewPortColumn = {10, 0}; });
    Restart();
    // The same value again sends nothing; a changed row sends the plane's column and row.
    Enter(IDC_TEST_VIEW_PORT_A_COLUMN, "10");
    EXPECT_TRUE(SentRequests().empty());
    Enter(IDC_TEST_VIEW_PORT_A_ROW, "513");
    // Column and row go out together though only the row changed: 10 = 0x000A as 0A 00, then 513 =
    // 0x0201 as 01 02.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x8D, 0, "\x0A\x00\x01\x02"s}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_VIEW_PORT_CONTROL command succeeded"}));
    EXPECT_EQ(projector.State().viewPortRow[0], 513);

    // Plane B's fade: a value out of its range is not sent; a good one goes out with its duration.
    Restart();
    drv.Type(Page(), IDC_TEST_FADE_B_VALUE, "256");
    drv.Type(Page(), IDC_TEST_FADE_B_DURATION, "300");
    drv.ExpectMessageBox({.text = "Please enter an integer between 0 and 255.", .icon = fw::Icon::Exclamation});
    drv.Click(Page(), IDC_TEST_FADE_B_SET);
    EXPECT_TRUE(SentRequests().empty());
    drv.Type(Page(), IDC_TEST_FADE_B_VALUE, "128");
    drv.Click(Page(), IDC_TEST_FADE_B_SET);
    // The duration comes before the value: 300 = 0x012C as 2C 01, then 128 = 0x80.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x52, 0, "\x2C\x01\x80"s}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_FADE_B completed"}));

    // Get Value reads the value back into the edit.
    Restart();
    // The page still shows 128 at this point, so the 7 checked below can only come from the new
    // query.
    projector.Update([](sim::Config& c) { c.fadeValue[1] = 7; });
    drv.Click(Page(), IDC_TEST_FADE_B_GET);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 0x52, 0, ""}}));
    EXPECT_EQ(Text(IDC_TEST_FADE_B_VALUE), "7");
    EXPECT_TRUE(Log().empty());

    // A fade the projector refuses (status 2) is an invalid acknowledgement in its words.
    Restart();
    projector.SetHandler(0x51, [](const sim::Request&, std::vector<sim::Frame>* out) {
        // Status 2 is logged as an invalid response, while status 1 in the compositing test is
        // logged as a failed command.
        out->push_back({.type = 3, .cmd2 = 0x51, .cmd3 = 2});
        return true;
    });
    drv.Click(Page(), IDC_TEST_FADE_A_SET);
    // Nothing was typed for plane A, so the page sends what its edits hold: duration 0 and value
    // 255.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x51, 0, "\x00\x00\xFF"s}}));
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Invalid response for CMD2_FADE_A !!"}));
}

// ---- the self-test dialog -------------------------------------------------------------------------

TEST_F(TestPageTest, SelfTestsRunOneAfterAnotherUntilExit) {
    StartOnPage(229, [](sim::Config& c) { c.selfTestStatus[0x60] = 4; });
    Restart();
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Self-Test");
        EXPECT_EQ(drv.FindControl(IDC_SELF_TEST_FIRST)->check, BST_CHECKED);
        EXPECT_EQ(drv.FindControl(IDC_SELF_TEST_FIRST + 6)->text, "Interface TPM Test");
        const fw::ExpectedMessageBox success{.text = "Self-Test succeeded !!", .title = "SUCCESS",
                                             .icon = fw::Icon::Information};
        // Index 7 comes twice to show that a test can be repeated without choosing another in
        // between. In the frames the indexes become cmd3 values: 6 is 0x15, 7 is 0x20 and 12 is
        // 0x60.
        for (int index : {6, 7, 7}) {
            drv.Click(IDC_SELF_TEST_FIRST + index);
            drv.ExpectMessageBox(success);
            // OK runs the chosen test and leaves the dialog open, after a failure too. It takes
            // IDCANCEL to end it.
            drv.Click(IDOK);
        }
        drv.Click(IDC_SELF_TEST_FIRST + 12);
        drv.ExpectMessageBox(Error("ERROR: Self-Test Command failed !!"));
        drv.Click(IDOK);
        drv.Click(IDCANCEL);
    });
    drv.Click(Page(), IDC_TEST_SELF_TESTS);
    EXPECT_EQ(SentRequests(),
              (std::vector<Sent>{{2, 0x61, 0x15, ""}, {2, 0x61, 0x20, ""}, {2, 0x61, 0x20, ""}, {2, 0x61, 0x60, ""}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_SYSTEM_SELF_TEST command succeeded", "CMD2_SYSTEM_SELF_TEST command succeeded",
                            "CMD2_SYSTEM_SELF_TEST command succeeded",
                            "*** ERROR ***    ERROR: CMD2_SYSTEM_SELF_TEST command failed !!"}));
}

}  // namespace
