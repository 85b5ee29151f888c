// The Projector Login dialog end to end: the user types into the dialog through the headless
// driver, the login runs over a real socket against the simulator, which holds the accounts
// and its own secret; the test checks the bytes on the wire with its own arithmetic.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/login_dlg.h"
#include "framework/headless/gtest_fixture.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/socket.h"
#include "resources/kinetra/login_resources.h"
#include "simulator/projector_sim.h"
#include "tests/cmd2/exchange_support.h"
#include "tests/link/link_test_support.h"
#include "tests/link/link_ui_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;
using exchangetest::Cipher;
using exchangetest::LoginBlock;
using exchangetest::Point;
using exchangetest::Times;

// 32 characters fill the identifier's field of the login block to its last byte, which leaves no
// room for a terminator.
const std::string kLongId(32, 'u');

// Two digits a byte with single spaces, as the raw message lines print them: {0x02, 0x65} gives
// "02 65". The result can therefore be searched for in the log.
std::string Hex(const Bytes& b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        if (!s.empty()) s += ' ';
        s += digits[v >> 4];
        s += digits[v & 0x0F];
    }
    return s;
}

fw::ExpectedMessageBox ErrorBox(const std::string& text, const CWnd& owner) {
    return {.text = text, .title = "ERROR", .icon = fw::Icon::Stop, .buttons = fw::Buttons::Ok, .owner = &owner};
}

// Builds the least a login needs: a simulator, an open TCP client, the command library and a sheet
// to own the dialog. No Connection page is involved, so nothing is sent before the login and the
// exchange's three requests stand at indexes 0 to 2 of the received list. Run queues the user's
// part and then enters DoModal, which plays it. The tests then compare the dialog's result, the
// received frames, the simulator's state and the log.
class LoginDlgTest : public fw::DriverTest {
protected:
    void SetUp() override {
        sim::Config config;
        // Port 0 lets the system pick a free port; TcpPort(0) below takes an index and returns the
        // port picked.
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        config.serial = false;
        config.users = {{"operator", "lamp-42", 3}, {kLongId, "abc", 1}};
        // No account has level 9, so the level tells whether a login took place: 3 or 1 after a
        // good one, still 9 after a failure.
        config.loginLevel = 9;
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        LinkSetLogSink(&log_);
        LinkSetControls(&controls_);
        LinkSetClock(&clock_);  // time-outs twenty times faster than real time
        g_link.logLineCounter = 0;
        ASSERT_EQ(1, g_link.tcpClient.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
        g_link.linkType = LINK_TCP;
        g_pCmd2Protocol = MakeLinkLibrary().release();
        linktest::RegisterUiTemplates();
        RegisterLoginResources();
        ui_ = std::make_unique<linktest::TestSheet>();
    }
    // Takes things down from the user's side: the window, the library, then the link, which closes
    // while its sink, controls and clock are still in place. Those are members of this fixture, so
    // the link has to let go of them before the fixture is destroyed.
    void TearDown() override {
        ui_.reset();
        delete g_pCmd2Protocol;
        g_pCmd2Protocol = nullptr;
        LinkClose();
        LinkSetLogSink(nullptr);
        LinkSetControls(nullptr);
        LinkSetClock(nullptr);
        sim_.reset();
        fw::DriverTest::TearDown();
    }

    // The requests the simulator took, each as its wire bytes.
    std::vector<Bytes> Requests() const {
        std::vector<Bytes> out;
        for (const sim::Request& r : sim_->Received()) out.push_back(r.frame.Bytes());
        return out;
    }
    Lines LogTexts() const {
        Lines out;
        // The first 7 characters are the line number's column; substr would throw on a shorter
        // line.
        for (const std::string& l : log_.lines) out.push_back(l.substr(7));
        return out;
    }

    // Runs the dialog: `user` plays inside it; returns what DoModal gave.
    int Run(CProjectorLoginDlg& dlg, std::function<void()> user) {
        drv.OnNextLoop(std::move(user));
        return dlg.DoModal();
    }
    void TypeAndOk(const std::string& id, const std::string& password) {
        drv.Type(IDC_LOGIN_USER_ID, id);
        drv.Type(IDC_LOGIN_PASSWORD, password);
        drv.Click(IDOK);
    }

    // The block the PC sent in step 3, deciphered with the key of the agreement that the
    // simulator's secret and the PC's step-2 point give.
    Bytes DecipheredBlock() const {
        const std::vector<sim::Request> got = sim_->Received();
        EXPECT_EQ(got.size(), 3u);
        // ASSERT works only in functions that return void, so the count is tested again to keep
        // got[2] from being read beyond the end.
        if (got.size() != 3) return {};
        const CurvePoint pcPoint = Point(got[1].frame.data.data());
        EXPECT_TRUE(CurveIsOnCurve(pcPoint, kCurveParams));
        // Both sides reach the same point: the PC from its own secret and the simulator's public
        // point, this code from the simulator's secret and the PC's point. That point yields the
        // key.
        const CurvePoint agreed = Times(sim_->State().exchangeSecret, pcPoint);
        return Cipher(agreed, got[2].frame.data);
    }

    CWnd& Page() { return ui_->page; }

    std::unique_ptr<sim::Projector> sim_;
    RecordingSink log_;
    CDefaultLinkControls controls_;
    CScaledLinkClock clock_{20};
    std::unique_ptr<linktest::TestSheet> ui_;
};

TEST_F(LoginDlgTest, PresetPairLogsInWithTheEncipheredBlockUnderTheProgressIndicator) {
    linktest::ProgressRecorder progress(drv.Backend());
    CProjectorLoginDlg dlg(&Page());
    dlg.m_userId = "operator";  // as the Connection page presets the remembered pair
    dlg.m_password = "lamp-42";
    const int result = Run(dlg, [&] {
        EXPECT_EQ(dlg.GetDlgItemText(IDC_LOGIN_USER_ID), "operator");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_LOGIN_PASSWORD), "lamp-42");
        EXPECT_NE(dlg.GetDlgItem(IDC_LOGIN_PASSWORD)->GetStyle() & ES_PASSWORD, 0u);
        EXPECT_EQ(fw::FocusWindow(), dlg.GetDlgItem(IDC_LOGIN_USER_ID)->GetSafeHwnd());
        EXPECT_EQ(dlg.GetSafeHwnd()->text, "Projector Login");
        drv.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    std::string id = "-", password = "-";
    ASSERT_TRUE(dlg.GetResult(id, password));
    EXPECT_EQ(id, "operator");
    EXPECT_EQ(password, "lamp-42");
    EXPECT_EQ(sim_->State().loginLevel, 3);

    const std::vector<Bytes> requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    // Type, Cmd2, Cmd3, the length with its low byte first, then the checksum, which is the sum of
    // the bytes after the type: 0x65 + 0x10 = 0x75.
    EXPECT_EQ(requests[0], (Bytes{0x02, 0x65, 0x10, 0x00, 0x00, 0x75}));
    // Only the headers can be fixed values, as the data depends on the numbers drawn for the
    // exchange. The lengths are 0x22 = 34 bytes for the point and 0x40 = 64 for the block.
    EXPECT_EQ(Bytes(requests[1].begin(), requests[1].begin() + 5), (Bytes{0x02, 0x65, 0x40, 0x22, 0x00}));
    EXPECT_EQ(Bytes(requests[2].begin(), requests[2].begin() + 5), (Bytes{0x02, 0x65, 0x80, 0x40, 0x00}));
    const Bytes plain = LoginBlock("operator", "lamp-42");
    // Checked along two paths: deciphered here from the wire, and as the simulator itself
    // recovered it.
    EXPECT_EQ(DecipheredBlock(), plain);
    EXPECT_EQ(sim_->State().lastLoginBlock, plain);
    EXPECT_NE(sim_->Received()[2].frame.data, plain);  // not in the clear on the wire

    EXPECT_EQ(LogTexts(), Lines{"CMD2_LOGIN completed"});
    EXPECT_EQ(progress.Seen("range"), Lines{"range 0..5"});
    EXPECT_EQ(progress.Seen("text"),
              Lines{"text \"Attempting to login to projector...\\r\\nPlease wait for response (less than 3 seconds)...\""});
    EXPECT_EQ(progress.Seen("pos"), (Lines{"pos 0", "pos 1", "pos 2", "pos 3", "pos 4", "pos 5"}));
    EXPECT_EQ(progress.Seen("destroy"), Lines{"destroy"});
    EXPECT_TRUE(drv.MessageBoxes().empty());
}

TEST_F(LoginDlgTest, RawMessageLinesShowOnlyTheEncipheredBlock) {
    controls_.SetLogSwitch(LOG_SWITCH_RAW_SENT, true);
    controls_.SetLogSwitch(LOG_SWITCH_RAW_RECEIVED, true);
    CProjectorLoginDlg dlg(&Page());
    Run(dlg, [&] { TypeAndOk("operator", "lamp-42"); });
    ASSERT_EQ(sim_->State().loginLevel, 3);

    const Bytes sent = sim_->Received()[2].frame.data;
    // L=0040 is the length 64 in hexadecimal. The prefix ends with the whole enciphered block, so
    // a line with any other data does not count.
    const std::string step3 = "Sending-Msg      02 65 80 (L=0040): " + Hex(sent);
    int step3Lines = 0;
    for (const std::string& line : LogTexts()) {
        if (line.starts_with(step3)) ++step3Lines;
        EXPECT_EQ(line.find("lamp-42"), std::string::npos) << line;
        // The name and password must not appear as hexadecimal bytes either, which is how a raw
        // line would show them.
        EXPECT_EQ(line.find(Hex(Bytes{'l', 'a', 'm', 'p', '-', '4', '2'})), std::string::npos) << line;
        EXPECT_EQ(line.find(Hex(Bytes{'o', 'p', 'e', 'r', 'a', 't', 'o', 'r'})), std::string::npos) << line;
    }
    EXPECT_EQ(step3Lines, 1);
}

TEST_F(LoginDlgTest, FailedAttemptsShowTheirStepsTextAndStillCloseWithOk) {
    // Makes a step that sets one exchange fault; the fault is captured by value, since the step
    // runs later, from the table.
    const auto fault = [](sim::ExchangeFault f) {
        return [f](sim::Projector& s) { s.Update([f](sim::Config& c) { c.exchangeFault = f; }); };
    };
    struct Attempt {
        const char* what;
        std::function<void(sim::Projector&)> arrange;
        std::string password;
        const char* box;
        size_t requests;  // how far the exchange got
        int times = 1;
    } const attempts[] = {
        {"bad password", nullptr, "lamp-43", "ERROR: Login failed !!", 3},
        {"no answer to step 1", [](sim::Projector& s) { s.PushFault(MakeFault(sim::Fault::Silence)); }, "lamp-42",
         "ERROR: Login failed (step 1) !!", 1},
        {"zero base point", fault(sim::ExchangeFault::ZeroBasePoint), "lamp-42", "ERROR: Login failed (step 1) !!", 1},
        {"base point off the curve", fault(sim::ExchangeFault::OffCurveBasePoint), "lamp-42",
         "ERROR: Login failed (step 1) !!", 1},
        {"zero public point", fault(sim::ExchangeFault::ZeroPublicPoint), "lamp-42", "ERROR: Login failed (step 2) !!", 2},
        {"public point off the curve", fault(sim::ExchangeFault::OffCurvePublicPoint), "lamp-42",
         "ERROR: Login failed (step 2) !!", 2},
        // Without the check of its order, half the scalars would go on to step 3 with a key
        // anyone can guess: each attempt draws a new one.
        {"public point of order two", fault(sim::ExchangeFault::SmallOrderPublicPoint), "lamp-42",
         "ERROR: Login failed (step 2) !!", 2, 12},
    };
    std::vector<const Attempt*> runs;
    // Six attempts run once and the last one 12 times, 18 runs in all. If half the scalars slipped
    // past a missing check, 12 runs would all fail to notice it only once in 4096.
    for (const Attempt& a : attempts) runs.insert(runs.end(), static_cast<size_t>(a.times), &a);
    for (const Attempt* a : runs) {
        SCOPED_TRACE(a->what);
        sim_->ClearReceived();
        // The simulator is shared by the runs, so the previous fault and level are put back before
        // this run's own fault is set.
        sim_->Update([](sim::Config& c) {
            c.exchangeFault = sim::ExchangeFault::None;
            c.loginLevel = 9;
        });
        if (a->arrange) a->arrange(*sim_);
        // The dialog comes before the expected box, because the box must name it as its owner.
        CProjectorLoginDlg dlg(&Page());
        drv.ExpectMessageBox(ErrorBox(a->box, dlg));
        const size_t boxesBefore = drv.MessageBoxes().size();
        drv.ClearTranscript();
        EXPECT_EQ(Run(dlg, [&] { TypeAndOk("operator", a->password); }), IDOK);
        EXPECT_EQ(drv.MessageBoxes().size(), boxesBefore + 1);
        // The indicator is gone before the box appears.
        const std::string indicator = std::to_string(IDD_PROGRESS_INDICATOR);
        Lines shown;
        for (const std::string& line : drv.Transcript()) {
            if (line == "create " + indicator || line == "destroy " + indicator) shown.push_back(line);
            if (line.starts_with("messagebox ")) shown.push_back("messagebox");
        }
        EXPECT_EQ(shown, (Lines{"create " + indicator, "destroy " + indicator, "messagebox"}));
        std::string id = "kept", password = "kept";
        // DoModal gives IDOK for a failed login too; only GetResult tells the outcome, and it
        // leaves its arguments alone on failure.
        EXPECT_FALSE(dlg.GetResult(id, password));
        EXPECT_EQ(id + "/" + password, "kept/kept");
        // A bad answer ends the exchange at its step, so the count shows where it stopped; a wrong
        // password comes out only after all three requests.
        EXPECT_EQ(sim_->Received().size(), a->requests);
        EXPECT_EQ(sim_->State().loginLevel, 9);
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);  // closed
        EXPECT_TRUE(Page().GetTopLevelParent()->IsWindowEnabled());
    }
}

TEST_F(LoginDlgTest, EditsTakeAtMost32CharactersAndA32CharacterIdFillsItsField) {
    CProjectorLoginDlg dlg(&Page());
    const int result = Run(dlg, [&] {
        drv.Type(IDC_LOGIN_USER_ID, kLongId + "vwxyz");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_LOGIN_USER_ID), kLongId);
        drv.Type(IDC_LOGIN_PASSWORD, std::string(40, 'p'));
        EXPECT_EQ(dlg.GetDlgItemText(IDC_LOGIN_PASSWORD), std::string(32, 'p'));
        // Typing replaces the 32 p's; the zero bytes checked below show that none of them reach
        // the block.
        drv.Type(IDC_LOGIN_PASSWORD, "abc");
        drv.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    std::string id, password;
    ASSERT_TRUE(dlg.GetResult(id, password));
    EXPECT_EQ(id, kLongId);
    EXPECT_EQ(sim_->State().loginLevel, 1);
    const Bytes block = DecipheredBlock();
    ASSERT_EQ(block.size(), 64u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 32), Bytes(32, 'u'));  // no terminator
    EXPECT_EQ(Bytes(block.begin() + 32, block.begin() + 35), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(Bytes(block.begin() + 35, block.end()), Bytes(29, 0));
}

TEST_F(LoginDlgTest, LoginToProjectorCutsLongerStringsToTheirFields) {
    // Called without the dialog, so the edits' limit of 32 does not apply and the function itself
    // has to cut the string.
    EXPECT_TRUE(LoginToProjector(&Page(), kLongId + "-and-more", "abc"));
    EXPECT_EQ(DecipheredBlock(), LoginBlock(kLongId, "abc"));
}

TEST_F(LoginDlgTest, CancelAndTheCloseBoxSendNothingAndGiveNoResult) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        CProjectorLoginDlg dlg(&Page());
        dlg.m_userId = "operator";
        dlg.m_password = "lamp-42";
        const int result = Run(dlg, [&] {
            // Typed over a preset pair, so neither the old nor the new password may come back as a
            // result.
            drv.Type(IDC_LOGIN_PASSWORD, "typed-but-not-sent");
            if (closeBox) drv.CloseWindow();
            else drv.Click(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        std::string id = "kept", password = "kept";
        EXPECT_FALSE(dlg.GetResult(id, password));
        EXPECT_EQ(id + "/" + password, "kept/kept");
        EXPECT_TRUE(sim_->Received().empty());
        EXPECT_TRUE(log_.lines.empty());
    }
}

}  // namespace
