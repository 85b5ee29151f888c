// Projector discovery end to end: the dialog's broadcast on the loopback broadcast address, the
// simulator's responder answering, the list the user picks from through the headless driver.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/select_projector_dlg.h"
#include "framework/headless/gtest_fixture.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "resources/kinetra/select_projector_resources.h"
#include "simulator/discovery_responder.h"
#include "tests/link/link_ui_support.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Each test gives a simulated responder its answers, runs the dialog's search against it and
// checks the resulting list, the messages and the selection. Nothing may leave the machine, so
// SetUp stores a loopback broadcast address in temporary settings and stops unless it reads back.
// StartResponder then points the searches at the responder's port, through parameters that all
// dialogs share. DiscoverProjectors fills the list without showing it; DoModal shows it, and
// GetSelectedProjector hands out the choice afterwards.
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;  // 127.255.255.255

// Comparable as a whole, so that a list can be checked in one step, order and duplicates included.
struct Row {
    std::string name, address;
    bool operator==(const Row&) const = default;
};

// A reply frame as a projector (or anyone else) might send it.
Bytes Reply(uint8_t type, uint8_t cmd2, uint8_t cmd3, uint16_t len, const Bytes& body) {
    // The length is a separate argument and not taken from the body, so that a test can send a
    // frame whose length field is untrue. It goes low byte first: 494 is 0x01EE and becomes EE,
    // 01.
    Bytes d(5 + body.size());
    d[0] = type;
    d[1] = cmd2;
    d[2] = cmd3;
    d[3] = static_cast<uint8_t>(len & 0xFF);
    d[4] = static_cast<uint8_t>(len >> 8);
    std::copy(body.begin(), body.end(), d.begin() + 5);
    return d;
}

Bytes Body(std::initializer_list<uint8_t> address, const std::string& name, size_t checksumBytes = 1) {
    Bytes b(address);
    b.insert(b.end(), name.begin(), name.end());
    // The length field does not count these bytes. Address 4 plus name 2 gives a length of 6,
    // while the body has 7 bytes. The fixed value 0x5A goes with any content; only the number of
    // these bytes is varied, to make frames too long or too short.
    b.insert(b.end(), checksumBytes, 0x5A);
    return b;
}

class SelectProjectorTest : public fw::DriverTest {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string constant.
        char tmpl[] = "/tmp/kinetra-discovery-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Has to be set before the store is created, so that the test's broadcast address goes
        // into the temporary directory and not into the user's settings.
        setenv("LUMORA_SETTINGS_DIR", dir_.c_str(), 1);
        plat::SettingsStore store(kDiscoverySettingsProgram);
        ASSERT_TRUE(store.SetString(kDiscoverySettingsKey, kDiscoveryBroadcastValue, "127.255.255.255"));
        // Nothing may be broadcast beyond loopback: stop here unless the setting took.
        ASSERT_EQ(LoadDiscoveryBroadcastAddress(), kLoopbackBroadcast);

        linktest::RegisterUiTemplates();
        RegisterSelectProjectorResources();
        // The templates are registered first, since the sheet and the dialogs are built from them.
        ui_ = std::make_unique<linktest::TestSheet>();
    }

    void TearDown() override {
        responder_.reset();
        ui_.reset();
        // The search parameters are static and outlive the fixture; without this the next test
        // would search on the port of a responder that no longer exists.
        CSelectProjectorDlg::SetSearchParams(DiscoverySearchParams());
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        // The overload with an error code does not throw for a file that cannot be removed, so the
        // base class still gets its turn.
        std::filesystem::remove_all(dir_, ec);
        fw::DriverTest::TearDown();
    }

    // A responder on a free port, and searches of three 20-ms waits aimed at it.
    void StartResponder(sim::DiscoveryConfig config, DiscoverySearchParams params = Quick()) {
        // Port 0 lets the system choose a free one. The real number is known only after Start,
        // which is why the parameters are filled in below it.
        config.port = 0;
        responder_ = std::make_unique<sim::DiscoveryResponder>(config);
        ASSERT_TRUE(responder_->Start());
        params.port = responder_->Port();
        CSelectProjectorDlg::SetSearchParams(params);
    }

    static DiscoverySearchParams Quick() {
        // Three empty waits of 20 ms end a search after about 60 ms of silence. The 5000 ms limit
        // is far above that, so it does not decide the ordinary tests.
        DiscoverySearchParams p;
        p.waitMs = 20;
        p.emptyWaits = 3;
        p.maxSearchMs = 5000;
        return p;
    }

    // Reads what the list control shows, so it works only while the dialog is open. Entries reads
    // the dialog's own data and can be used right after the search.
    static std::vector<Row> Rows(CSelectProjectorDlg& dlg) {
        std::vector<Row> rows;
        for (const fw::ListRow& r : dlg.GetDlgItem(IDC_PROJECTOR_LIST)->GetSafeHwnd()->rows)
            rows.push_back({r.cells.at(0), r.cells.at(1)});
        return rows;
    }

    static std::vector<Row> Entries(const CSelectProjectorDlg& dlg) {
        std::vector<Row> rows;
        for (const CProjectorListEntry& e : dlg.GetProjectors())
            rows.push_back({e.name, std::to_string(e.address[0]) + "." + std::to_string(e.address[1]) + "." +
                                        std::to_string(e.address[2]) + "." + std::to_string(e.address[3])});
        return rows;
    }

    CWnd& Page() { return ui_->page; }

    std::string dir_;
    std::unique_ptr<linktest::TestSheet> ui_;
    std::unique_ptr<sim::DiscoveryResponder> responder_;
};

TEST_F(SelectProjectorTest, NoAnswerSendsTheBareRequestWaitsOutAndSaysSoWithoutShowingTheList) {
    sim::DiscoveryConfig config;
    // The responder still runs and records requests but has nobody to answer for, so the search
    // ends by empty waits alone.
    config.entries.clear();
    StartResponder(config);
    linktest::ProgressRecorder progress(drv.Backend());
    drv.ClearTranscript();

    drv.ExpectMessageBox({"No projectors responded"});
    CSelectProjectorDlg dlg(&Page());
    EXPECT_EQ(dlg.DiscoverProjectors(), 0);

    // One request is sent, not one for each wait: a five-byte header of type 8 with a length of 0,
    // and one closing byte.
    EXPECT_EQ(responder_->Received(), (std::vector<Bytes>{{0x08, 0x00, 0x00, 0x00, 0x00, 0x00}}));
    // One empty wait after another fills the bar; the indicator is gone before the box.
    EXPECT_EQ(progress.Seen(), (Lines{"create", "disable 9601", "range 0..3", "text \"Waiting for response from projectors...\"",
                                      "pos 0", "pos 1", "pos 2", "pos 3", "destroy", "enable 9601"}));
    const Lines shown = drv.Transcript();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "create 5100"), 0);
    // Positions in the transcript stand for time. Had the indicator never been destroyed, the
    // search would return the end and the comparison below would fail.
    const auto destroyed = std::find(shown.begin(), shown.end(), "destroy 5089");
    const auto box = std::find_if(shown.begin(), shown.end(), [](const std::string& l) { return l.starts_with("messagebox"); });
    EXPECT_LT(destroyed, box);
    EXPECT_TRUE(ui_->sheet.IsWindowEnabled());
}

TEST_F(SelectProjectorTest, AnswersAreListedInArrivalOrderDuplicatesTooAndTheChosenRowIsReturned) {
    sim::DiscoveryConfig config;
    // The first and third entries are identical on purpose; the list must keep both.
    config.entries = {{"Stage Left", {192, 168, 1, 5}}, {"Booth 2", {10, 0, 0, 27}}, {"Stage Left", {192, 168, 1, 5}}};
    StartResponder(config);

    CSelectProjectorDlg dlg(&Page());
    ASSERT_EQ(dlg.DiscoverProjectors(), 3);
    // Must be queued before DoModal, which blocks until the dialog closes; the list control does
    // not exist before that.
    drv.OnNextLoop([&] {
        fw::Window* list = dlg.GetDlgItem(IDC_PROJECTOR_LIST)->GetSafeHwnd();
        EXPECT_EQ(dlg.GetWindowText(), "Select Projector...");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_PROJECTOR_PROMPT), "Select from the list of responding projectors...");
        ASSERT_EQ(list->columns.size(), 2u);
        EXPECT_EQ(list->columns[0].heading, "Projector Name");
        EXPECT_EQ(list->columns[0].width, 300);
        EXPECT_EQ(list->columns[1].heading, "IP-Address");
        EXPECT_EQ(list->columns[1].width, 100);
        EXPECT_NE(list->exStyle & LVS_EX_FULLROWSELECT, 0u);
        EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"Stage Left", "192.168.1.5"}, {"Booth 2", "10.0.0.27"},
                                               {"Stage Left", "192.168.1.5"}}));
        // Rows count from 0, so this is Booth 2. It differs from both neighbours, which would not
        // be so for row 0 or 2.
        drv.Select(IDC_PROJECTOR_LIST, 1);
        drv.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    std::string name;
    uint8_t address[4] = {};
    // The choice is still available after the dialog has closed.
    ASSERT_TRUE(dlg.GetSelectedProjector(name, address));
    EXPECT_EQ(name, "Booth 2");
    EXPECT_EQ(Bytes(address, address + 4), (Bytes{10, 0, 0, 27}));
}

TEST_F(SelectProjectorTest, MalformedAnswersAreSkippedAndTheSearchGoesOn) {
    // The longest name that fits: 4 address bytes and 490 characters make a length of 494, and
    // with header and closing byte a frame of 500 bytes. One character more gives the 501 bytes
    // refused below.
    const std::string longName(490, 'N');
    sim::DiscoveryConfig config;
    config.rawReplies = {
        Reply(9, 0, 0, 495, Body({127, 0, 0, 2}, std::string(491, 'X'))),  // well formed but 501 bytes
        Reply(9, 0, 0, 3, {127, 0, 0, 0}),                                  // L below 4: no whole address
        Reply(8, 0, 0, 6, Body({127, 0, 0, 3}, "AB")),                      // a request's type
        Reply(1, 0, 0, 6, Body({127, 0, 0, 4}, "AB")),
        Reply(9, 1, 0, 6, Body({127, 0, 0, 5}, "AB")),
        Reply(9, 0, 7, 6, Body({127, 0, 0, 6}, "AB")),
        Reply(9, 0, 0, 6, Body({127, 0, 0, 7}, "AB", 2)),                   // one byte after the frame
        Reply(9, 0, 0, 6, Body({127, 0, 0, 8}, "AB", 0)),                   // the checksum missing
        Reply(9, 0, 0, 0, {0x5A}),                                          // the bare header
        {0x09, 0x00, 0x00},
        {},
        // Accepted: no name; a name cut at its zero byte; the largest answer there may be.
        Reply(9, 0, 0, 4, Body({127, 0, 1, 1}, "")),
        Reply(9, 0, 0, 9, Body({127, 0, 1, 2}, std::string("AB\0CD", 5))),
        Reply(9, 0, 0, 494, Body({127, 0, 1, 3}, longName)),
    };
    // This answer comes after all the raw ones. Eleven bad answers arrive in a row before the
    // first good one, far more than the three empty waits allowed, so a skipped answer does not
    // count as an empty wait.
    config.entries = {{"Last", {127, 0, 1, 4}}};
    StartResponder(config);

    CSelectProjectorDlg dlg(&Page());
    ASSERT_EQ(dlg.DiscoverProjectors(), 4);
    EXPECT_EQ(Entries(dlg), (std::vector<Row>{{"", "127.0.1.1"}, {"AB", "127.0.1.2"}, {longName, "127.0.1.3"},
                                              {"Last", "127.0.1.4"}}));
    // Shows that all fifteen answers went out, so the eleven missing from the list were refused by
    // the dialog.
    EXPECT_EQ(responder_->RepliesSent(), config.rawReplies.size() + 1);
}

TEST_F(SelectProjectorTest, OkWithoutSelectionKeepsTheDialogOpenAndADoubleClickChooses) {
    sim::DiscoveryConfig config;
    config.entries = {{"Screen 1", {127, 0, 0, 21}}, {"Screen 2", {127, 0, 0, 22}}};
    StartResponder(config);

    CSelectProjectorDlg dlg(&Page());
    ASSERT_EQ(dlg.DiscoverProjectors(), 2);
    drv.OnNextLoop([&] {
        // The box is announced first because OK raises it at once. Afterwards the same dialog must
        // still be active in the same modal loop.
        drv.ExpectMessageBox({"No item was selected in the list !!"});
        drv.Click(IDOK);
        EXPECT_EQ(drv.ActiveWindow(), &dlg);
        EXPECT_EQ(drv.LoopDepth(), 1);
        // One double-click both selects the row and closes the dialog as OK does; nothing was
        // selected before it.
        drv.DoubleClick(IDC_PROJECTOR_LIST, 1);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    std::string name;
    uint8_t address[4] = {};
    ASSERT_TRUE(dlg.GetSelectedProjector(name, address));
    EXPECT_EQ(name, "Screen 2");
    EXPECT_EQ(Bytes(address, address + 4), (Bytes{127, 0, 0, 22}));
}

TEST_F(SelectProjectorTest, CancelChoosesNothing) {
    StartResponder(sim::DiscoveryConfig());
    CSelectProjectorDlg dlg(&Page());
    ASSERT_EQ(dlg.DiscoverProjectors(), 1);
    drv.OnNextLoop([&] {
        // A row is selected before the cancel, so the test shows that Cancel discards a selection
        // and not merely that there was none.
        drv.Select(IDC_PROJECTOR_LIST, 0);
        drv.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Filled with recognisable values to show that a failed call leaves both outputs untouched.
    std::string name = "unchanged";
    uint8_t address[4] = {9, 9, 9, 9};
    EXPECT_FALSE(dlg.GetSelectedProjector(name, address));
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(Bytes(address, address + 4), (Bytes{9, 9, 9, 9}));
}

// Answers never count as empty waits: a peer that keeps answering would hold the search open
// for ever without the deadline; and the list it leaves behind is bounded.
TEST_F(SelectProjectorTest, ASteadyStreamOfAnswersEndsAtTheDeadlineAndTheListIsBounded) {
    sim::DiscoveryConfig config;
    // An answer every 2 ms against waits of 1000 ms: no wait runs empty, which leaves only the 300
    // ms deadline to end the search.
    config.repeatMs = 2;
    DiscoverySearchParams params = Quick();
    params.waitMs = 1000;
    params.maxSearchMs = 300;
    params.maxEntries = 10;
    StartResponder(config, params);

    CSelectProjectorDlg dlg(&Page());
    const uint32_t start = plat::TickMs();
    EXPECT_EQ(dlg.DiscoverProjectors(), 10);
    const int32_t took = plat::TickDiff(plat::TickMs(), start);
    // Ten answers are in long before 300 ms, so a full list does not end the search early. The
    // upper bound of 3000 ms is what three empty waits would take, which sets the deadline apart
    // from the ordinary end.
    EXPECT_GE(took, 300);
    EXPECT_LT(took, 3000);
    // More answers were sent than the list holds, so the limit of 10 really took effect.
    EXPECT_GT(responder_->RepliesSent(), 10u);
}

TEST_F(SelectProjectorTest, AFailedSendEndsTheSearchWithItsBox) {
    sim::DiscoveryConfig config;
    StartResponder(config);
    DiscoverySearchParams params = Quick();
    params.port = 0;  // refused by the kernel before anything leaves
    // Comes after StartResponder, which sets the responder's port in the same shared parameters.
    CSelectProjectorDlg::SetSearchParams(params);
    linktest::ProgressRecorder progress(drv.Backend());

    drv.ExpectMessageBox({"ERROR: Socket (sendto) (err=22)"});
    CSelectProjectorDlg dlg(&Page());
    // A failed send gives -1, distinct from the 0 of a search without answers. The indicator must
    // be taken down and the sheet enabled on this path too.
    EXPECT_EQ(dlg.DiscoverProjectors(), -1);
    EXPECT_EQ(progress.Seen("destroy"), (Lines{"destroy"}));
    EXPECT_TRUE(ui_->sheet.IsWindowEnabled());
    EXPECT_EQ(dlg.GetProjectorCount(), 0);
}

TEST_F(SelectProjectorTest, BroadcastAddressSettingFallsBackToTheLimitedBroadcast) {
    struct Case {
        const char* text;  // nullptr: a DWORD value instead
        uint32_t expected;
    };
    const Case cases[] = {
        {"127.255.255.255", 0x7FFFFFFF}, {"10.1.2.255", 0x0A0102FF}, {"", 0xFFFFFFFF},
        {"127.255.255", 0xFFFFFFFF},     {"256.1.1.1", 0xFFFFFFFF},  {"1.2.3.4 ", 0xFFFFFFFF},
        {"-1.2.3.4", 0xFFFFFFFF},        {"localhost", 0xFFFFFFFF},  {nullptr, 0xFFFFFFFF},
    };
    plat::SettingsStore store(kDiscoverySettingsProgram);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(dword)");
        // The DWORD stored here would be a valid loopback broadcast address as a number, but a
        // value of the wrong type is not used. Each round overwrites the same value.
        ASSERT_TRUE(c.text != nullptr ? store.SetString(kDiscoverySettingsKey, kDiscoveryBroadcastValue, c.text)
                                      : store.SetDword(kDiscoverySettingsKey, kDiscoveryBroadcastValue, 0x7FFFFFFF));
        EXPECT_EQ(LoadDiscoveryBroadcastAddress(), c.expected);
    }
    // A value that does not exist gives the same fallback as one that cannot be read as an
    // address.
    ASSERT_TRUE(store.DeleteValue(kDiscoverySettingsKey, kDiscoveryBroadcastValue));
    EXPECT_EQ(LoadDiscoveryBroadcastAddress(), 0xFFFFFFFFu);
}

}  // namespace
