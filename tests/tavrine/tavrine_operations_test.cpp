// The main dialog's operation buttons end to end against the simulator: the checks before an
// operation, the reconnect, the serial rate, the factory loop and its RTC dialog, the hidden
// keys while an operation runs, a close in the middle of an operation and the reset test.
#include <fstream>

#include "installer/test_dialog.h"
#include "simulator/commands_maintenance.h"
#include "simulator/install_images.h"
#include "simulator/installer_demo.h"
#include "tests/tavrine/tavrine_fixture.h"

namespace {

using tavtest::TestTavrineDlg;
using tavtest::Texts;

// The link clock of the tests with a hook on every pause: the engine's waits run through it.
class HookedClock : public ILinkClock {
public:
    // Passes straight to the inner clock, so the time the link sees still runs at that clock's
    // rate.
    uint32_t Now() override { return inner.Now(); }
    // The inner clock records the pause first and the hook runs after it, in the middle of
    // whatever operation is waiting. An empty hook is skipped, so a test that sets none gets the
    // plain recording clock.
    void Sleep(int ms) override {
        inner.Sleep(ms);
        if (onSleep) onSleep(ms);
    }
    // Waits for data go through without the hook, so a test that counts steps in onSleep counts
    // pauses alone.
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override { inner.WaitForData(ms, waitUs); }
    // Public because tests read the recorded pauses from it.
    RecordingClock inner{20};
    std::function<void(int)> onSleep;
};

const fw::ExpectedMessageBox kSuccess{
    .text = "Operation successful", .title = "SUCCESS", .icon = fw::Icon::Information, .owner = nullptr};

class TavrineOperationsTest : public tavtest::TavrineTest {
protected:
    // The base SetUp installs its own clock, so this one has to be set afterwards to take its
    // place. The base TearDown takes the clock out again while hooked_ still exists.
    void SetUp() override {
        TavrineTest::SetUp();
        LinkSetClock(&hooked_);
    }
    // Connected (Ethernet, or serial), a release of the projector's own versions selected whose
    // install list is `commands`.
    TestTavrineDlg& Ready(bool serial = false, const std::string& commands = "  DIRECTORY \\CONFIG\r\n") {
        // The simulator comes first: starting it fills address_, which Dotted() needs below, and
        // sets the path that COM1 resolves to.
        StartProjector();
        // With \CONFIG already on the projector, the default install list has no directory to
        // create, so it leads to no reset.
        sim_->Fs()->AddDirectory("\\CONFIG");
        Open();
        drv.SetIPAddress(*dlg_, IDC_TAVRINE_IP_ADDRESS, Dotted());
        drv.Click(*dlg_, serial ? IDC_SERIAL_PORT_RADIO : IDC_ETHERNET_PORT_RADIO);
        EXPECT_EQ(g_installerLink.linkType, serial ? LINK_SERIAL : LINK_TCP);
        // Read and written in binary so that line endings stay as they are; the searched line ends
        // in a bare \n.
        std::ifstream in(std::string(LUMORA_RELEASE_FILES) + "/simulator_staged.lumoracinema", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string at = "  DIRECTORY \\CONFIG\n";
        const size_t where = text.find(at);
        // A missing line is recorded here, and the replace below then throws std::out_of_range, so
        // no test goes on with an unedited release.
        EXPECT_NE(where, std::string::npos);
        text.replace(where, at.size(), commands);
        const std::string path = dir_ + "/release.lumoracinema";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the dialog opens it.
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(dlg_->OpenReleaseFile(path), 1);
        // Counts the openings instead of showing the RTC dialog, so no test has to play that
        // dialog as well.
        dlg_->m_runRtcTimeDlg = [this](CWnd* parent) {
            EXPECT_EQ(parent, dlg_.get());
            ++rtcDialogs_;
        };
        // Connecting and opening the release leave rows and requests behind; cleared here, the
        // tests see only what their own operation causes.
        dlg_->LogWindow().ClearLog();
        sim_->ClearReceived();
        return *dlg_;
    }
    bool Logged(const std::string& row) {
        for (const std::string& r : Log())
            if (r == row) return true;
        return false;
    }
    // The rows of the log that begin with one of the prefixes, in order.
    Texts LogOf(std::initializer_list<const char*> prefixes) {
        // A row is added once for each prefix it matches, so the prefixes of one call should not
        // overlap.
        Texts out;
        for (const std::string& r : Log())
            for (const char* p : prefixes)
                if (r.starts_with(p)) out.push_back(r);
        return out;
    }

    HookedClock hooked_;
    int rtcDialogs_ = 0;
};

TEST_F(TavrineOperationsTest, AutoInstallReconnectsFirstRunsWithTheDialogDisabledAndIgnoresTheHiddenKeys) {
    TestTavrineDlg& dlg = Ready();
    struct {
        bool ran = false, enabled = true, tTaken = false, sTaken = false, running = false;
    } during;
    // Posted before the click, because the click returns only when the operation is over. The task
    // runs from the message loop while the operation is under way and stores what it sees for the
    // checks below.
    fw::PostTask([&] {
        during.ran = true;
        during.enabled = dlg.IsWindowEnabled();
        during.running = dlg.OperationRunning();
        during.tTaken = dlg.Key('T');
        during.sTaken = dlg.Key('S');
    });
    drv.ExpectMessageBox(kSuccess);
    drv.Click(dlg, IDC_START_AUTO_INSTALL);

    ASSERT_TRUE(during.ran);
    EXPECT_FALSE(during.enabled);
    EXPECT_TRUE(during.running);
    EXPECT_TRUE(during.tTaken);  // taken, and nothing opened: no RTC dialog, no test dialog
    EXPECT_TRUE(during.sTaken);
    EXPECT_EQ(rtcDialogs_, 0);
    EXPECT_TRUE(dlg.IsWindowEnabled());
    EXPECT_FALSE(dlg.OperationRunning());
    EXPECT_EQ(LogOf({"INFO:  Closing", "INFO:  Opening", "INFO:  Start", "INFO:  Operation"}),
              (Texts{"INFO:  Closing External Ethernet Port Client",
                     "INFO:  Opening External Ethernet Port Client on IP Address: " + [&] {
                         char text[32];
                         std::snprintf(text, sizeof text, "%3d.%3d.%3d.%3d", address_ >> 24, (address_ >> 16) & 0xFF,
                                       (address_ >> 8) & 0xFF, address_ & 0xFF);
                         return std::string(text);
                     }(),
                     "INFO:  Start Auto-Install", "INFO:  Operation successful"}));
    // The 50 ms pause before the install, on the link's clock.
    EXPECT_NE(std::find(hooked_.inner.sleeps.begin(), hooked_.inner.sleeps.end(), 50), hooked_.inner.sleeps.end());
    EXPECT_EQ(g_installerLink.linkType, LINK_TCP);
    EXPECT_NE(TextOf(IDC_PROJECTOR_INFO).find("[Selected Release]"), std::string::npos);
}

TEST_F(TavrineOperationsTest, OnASerialLinkTheAutoInstallTakes57600AndKeepsItTheSpecialOperationsDoNot) {
    TestTavrineDlg& dlg = Ready(true);
    ASSERT_EQ(sim_->SerialBaud(), 115200);
    drv.ExpectMessageBox(kSuccess);
    drv.Click(dlg, IDC_START_AUTO_INSTALL);
    EXPECT_EQ(sim_->SerialBaud(), 57600);
    EXPECT_EQ(g_installerLink.baudRate, 57600);
    EXPECT_EQ(TextOf(IDC_BAUD_RATE_LIST), "57600");

    // Entry 2 of the list is 115200, as the next check confirms; going back to it lets the second
    // half show that Verify Only leaves the rate alone.
    drv.Select(dlg, IDC_BAUD_RATE_LIST, 2);
    ASSERT_EQ(sim_->SerialBaud(), 115200);
    // Queued before the button is clicked, since that click stays inside the special operations
    // dialog until it closes.
    drv.OnNextLoop([this] {
        drv.Click(IDC_OP_VERIFY_ONLY);
        drv.Click(IDOK);
    });
    drv.ExpectMessageBox(kSuccess);
    drv.Click(dlg, IDC_SPECIAL_OPERATIONS);
    EXPECT_TRUE(Logged("INFO:  Start Verify Only"));
    EXPECT_EQ(sim_->SerialBaud(), 115200);
}

TEST_F(TavrineOperationsTest, SpecialOperationsCancelledRunsNothing) {
    TestTavrineDlg& dlg = Ready();
    drv.OnNextLoop([this] { drv.Click(IDCANCEL); });
    drv.Click(dlg, IDC_SPECIAL_OPERATIONS);
    EXPECT_EQ(CountRequests(0x62), 0u);  // not even the reconnect's first question
    EXPECT_FALSE(Logged("INFO:  Closing External Ethernet Port Client"));
}

TEST_F(TavrineOperationsTest, FactoryLoopOpensTheRtcDialogOnlyWhereItShould) {
    TestTavrineDlg& dlg = Ready();
    const fw::ExpectedMessageBox format{
        .text = "A Disk-Chip FORMAT will destroy ALL files in the projector file system.\r\nAre you sure you want to "
                "continue ??",
        .icon = fw::Icon::Exclamation, .buttons = fw::Buttons::OkCancel, .defaultButton = IDCANCEL, .owner = nullptr};
    struct Round {
        const char* what;
        int radio;   // 0: the first, preselected
        int button;  // IDOK, IDC_SETUP_RTC
        // Registers the message boxes the round expects; null where it expects none.
        std::function<void()> boxes;
        int rtcAfter;
    };
    // Only the first round opens the RTC dialog. The cancelled format and the processor board
    // round leave the count at 1, which is the total checked at the end.
    const Round rounds[] = {
        {"setup RTC alone", 0, IDC_SETUP_RTC, nullptr, 1},
        {"both boards, format cancelled", 0, IDOK, [&] { drv.ExpectMessageBox(format, IDCANCEL); }, 1},
        {"processor board only", IDC_FACTORY_PROCESSOR, IDOK, [&] { drv.ExpectMessageBox(kSuccess); }, 1},
    };
    // The dialog comes back after each round until it is closed.
    std::function<void(size_t)> play = [&](size_t i) {
        // The index is captured by value because this call of play has returned by the time the
        // step runs. The rest is captured by reference and outlives the click that drives the
        // loop.
        drv.OnNextLoop([&, i] {
            if (i == std::size(rounds)) {
                drv.Click(IDCANCEL);
                return;
            }
            const Round& r = rounds[i];
            if (r.radio != 0) drv.Click(r.radio);
            if (r.boxes) r.boxes();
            // The next round is queued before the button is clicked, as that click may lead
            // straight into the dialog's next appearance. After rounds 0, 1 and 2, index 3 equals
            // the size and cancels the dialog, which ends the loop.
            play(i + 1);
            drv.Click(r.button);
        });
    };
    play(0);
    drv.Click(dlg, IDC_FACTORY_INSTALLATION);
    EXPECT_EQ(rtcDialogs_, 1);
    EXPECT_TRUE(Logged("INFO:  Start Factory-Install for Processor-Board ONLY"));
    EXPECT_FALSE(Logged("INFO:  Format File-System"));
}

TEST_F(TavrineOperationsTest, AProjectorThatDoesNotAnswerTheReconnectAbortsTheOperation) {
    TestTavrineDlg& dlg = Ready();
    // The link was opened by Ready(), so the failure comes from the reconnect at the start of the
    // operation. Two boxes follow in order: the port that would not open, then the aborted
    // operation.
    sim_.reset();  // gone: nothing listens at its address any more
    drv.ExpectMessageBox({.text = "Could not open External Ethernet Port !!", .title = "ERROR",
                          .icon = fw::Icon::Stop, .owner = nullptr});
    drv.ExpectMessageBox(Error("Error communicating with projector !!\r\nOperation aborted"));
    drv.Click(dlg, IDC_START_AUTO_INSTALL);
    EXPECT_FALSE(Logged("INFO:  Start Auto-Install"));
    EXPECT_TRUE(dlg.IsWindowEnabled());
}

TEST_F(TavrineOperationsTest, ClosingDuringAnOperationEndsItsWaitsThenTheDialog) {
    // A directory the projector lacks: created, so the install resets the projector and waits.
    TestTavrineDlg& dlg = Ready(false, "  DIRECTORY \\CONFIG\r\n  DIRECTORY \\NEWDIR\r\n");
    int resetSteps = 0;
    hooked_.onSleep = [&](int ms) {
        // The order of the two tests matters: other pauses return before the increment, so
        // resetSteps counts 250 ms pauses alone. The first one sees 0 and posts the close; later
        // ones are only counted.
        if (ms != 250 || resetSteps++ != 0) return;
        // The user closes the window while the reset wait runs.
        fw::PostTask([&] { fw::SendSysCommand(*dlg.GetSafeHwnd(), SC_CLOSE); });
    };
    drv.ExpectMessageBox({.text = "Reset during install failed !!", .title = "ERROR", .icon = fw::Icon::Stop,
                          .owner = nullptr});
    drv.Click(dlg, IDC_START_AUTO_INSTALL);
    EXPECT_TRUE(dlg.CloseRequested());
    EXPECT_LT(resetSteps, 5);  // the wait of 100 steps ended at the close
    EXPECT_TRUE(Logged("INFO:  Reconnect after reset failed"));
    EXPECT_FALSE(dlg.IsWindowVisible());  // closed once the operation had returned
    EXPECT_FALSE(dlg.OperationRunning());
}

TEST_F(TavrineOperationsTest, EndTestLetsTheRunningAttemptFinishThenCloses) {
    TestTavrineDlg& dlg = Ready();
    sim_->Update([](sim::Config& c) { c.resetDelayMs = 100; });
    CTestDialog* test = nullptr;
    int resetSteps = 0;
    hooked_.onSleep = [&](int ms) {
        // The count starts at 0, so the eleventh 250 ms pause posts the click, well inside the
        // attempt's 100 steps.
        if (ms != 250 || resetSteps++ != 10) return;
        fw::PostTask([&] {
            ASSERT_NE(test, nullptr);
            EXPECT_TRUE(test->Running());
            drv.Click(*test, IDC_END_TEST);
        });
    };
    // Runs once the test dialog's own loop has started, and keeps its pointer for the task posted
    // from the pause hook.
    drv.OnNextLoop([&] {
        test = dynamic_cast<CTestDialog*>(drv.ActiveWindow());
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->GetWindowText(), "Reset and Reconnect");
        drv.Click(IDC_START_TEST);
    });
    // Key() addresses its message to the focused window, so a control of the main dialog gets the
    // focus first.
    drv.Focus(IDC_SELECT_RELEASE_FILE);
    EXPECT_TRUE(dlg.Key('S'));
    EXPECT_EQ(LogOf({"Test ", "Attempt "}),
              (Texts{"Test started.", "Attempt 1 of reset and reconnect", "Test terminated by user."}));
    // Eleven steps had passed at the click and the other 89 still ran, unlike a close of the main
    // dialog, which cuts the wait short.
    EXPECT_EQ(resetSteps, 100);  // the attempt ran to its end
    // A second attempt would have sent this request again.
    EXPECT_EQ(CountRequests(0x91), 1u);
    EXPECT_TRUE(Logged("INFO:  Reconnect after reset succeeded"));
    EXPECT_EQ(g_installerLink.linkType, LINK_TCP);
    EXPECT_FALSE(dlg.OperationRunning());
}

}  // namespace

namespace {

using tavtest::TestTavrineDlg;

// The demo of the README: the demo release installs on the demo projector.
TEST_F(TavrineOperationsTest, TheDemoReleaseInstallsOnTheDemoProjector) {
    drv.SetIdleTimeout(std::chrono::seconds(60));
    // These changes are applied after the standard stage and login level, so the demo's values
    // win. The shorter delay and scale keep the install brief.
    StartProjector([](sim::Config& c) {
        sim::StageInstallerDemo(c);
        c.resetDelayMs = 100;
        c.longOperationScale = 0.01;
    });
    // The images go into the same folder as the copy of the release, before the dialog opens it.
    ASSERT_TRUE(sim::WriteInstallerDemoImages(dir_));
    const std::string release = dir_ + "/demo.lumoracinema";
    std::filesystem::copy_file(std::string(LUMORA_ROOT_DIR) + "/installer/examples/demo.lumoracinema", release);
    TestTavrineDlg& dlg = Open();
    ASSERT_EQ(dlg.OpenReleaseFile(release), 1);
    drv.SetIPAddress(dlg, IDC_TAVRINE_IP_ADDRESS, Dotted());
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    ASSERT_EQ(g_installerLink.linkType, LINK_TCP);
    EXPECT_NE(TextOf(IDC_PROJECTOR_INFO).find("Cinema-boards: Release 8.1  (50)"), std::string::npos)
        << TextOf(IDC_PROJECTOR_INFO);

    drv.ExpectMessageBox(kSuccess);
    drv.Click(dlg, IDC_START_AUTO_INSTALL);
    // Compares the projector's own state as well as the dialog's text. In 0x0802000A the bytes 08
    // and 02 are release 8.2 and 0x000A is the 10 in brackets; at() throws if a component has no
    // version.
    const sim::Config after = sim_->State();
    for (uint8_t component : {0x00, 0x01, 0x03, 0x10, 0x11, 0x12, 0x13})
        EXPECT_EQ(after.versions.at(component), 0x0802000Au) << int(component);
    EXPECT_NE(TextOf(IDC_PROJECTOR_INFO).find("Cinema-boards: Release 8.2  (10)   [Selected Release]"), std::string::npos)
        << TextOf(IDC_PROJECTOR_INFO);
}

}  // namespace
