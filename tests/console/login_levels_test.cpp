// The Default Login Levels and Insert into System Log dialogs, opened from the Connection page
// over a real TCP link to the simulator.
#include <optional>
#include <string>
#include <vector>

#include "console/login_levels_dlg.h"
#include "resources/kinetra/admin_resources.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "simulator/commands_login.h"
#include "simulator/commands_maintenance.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

// Plays the two dialogs as a user would and checks three views of each action: the dialog's
// fields, the message boxes and log lines, and the requests at the simulator. A test calls Connect
// first, which leaves an open link with empty request and log lists. The dialogs are modal, so the
// user's steps are queued to run inside the dialog's own loop before the click that opens it.
// OpenLevels does this for the levels dialog; RequestsOf and Levels turn wire and screen into
// plain strings to compare.
class AdminDialogTest : public projcommtest::ProjCommTest {
protected:
    // Level 2 is low enough for the page to open the levels dialog. The five port levels 10 to 14
    // differ, so a field filled from the wrong port shows. The caller's change runs last and can
    // override both.
    void Connect(const std::function<void(sim::Config&)>& change = nullptr) {
        Start([&](sim::Config& c) {
            c.loginLevel = 2;
            for (int p = 0; p < 5; ++p) c.defaultLevels[p] = static_cast<uint8_t>(10 + p);
            if (change) change(c);
        });
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ASSERT_EQ(g_link.linkType, LINK_TCP);
        // Connecting itself queries the projector and writes log lines; cleared here so that later
        // checks see only what the dialogs cause.
        sim_->ClearReceived();
        ClearLog();
    }
    // The requests of one command: type, Cmd3 and data bytes in decimal.
    Texts RequestsOf(uint8_t cmd2) {
        Texts out;
        for (const sim::Request& r : sim_->Received()) {
            if (r.frame.cmd2 != cmd2) continue;
            // Setting port 3 to level 7 gives "2 3 7"; a read has no data bytes, so port 0 gives
            // "4 0".
            std::string s = std::to_string(r.frame.type) + " " + std::to_string(r.frame.cmd3);
            for (uint8_t b : r.frame.data) s += " " + std::to_string(b);
            out.push_back(s);
        }
        return out;
    }
    Texts Levels(CWnd& dlg) {
        Texts out;
        for (int p = 0; p < 5; ++p) out.push_back(dlg.GetDlgItemText(IDC_LEVELS_FIRST_CURRENT + p));
        return out;
    }
    void OpenLevels(std::function<void(CWnd&)> user) {
        // Queued before the click, because the click returns only once the dialog has closed. The
        // user's function must close the dialog itself; it is captured by copy, so the queued task
        // holds its own.
        drv.OnNextLoop([this, user] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_DEFAULT_LOGIN_LEVELS);
            user(*dlg);
        });
        drv.Click(IDC_DEFAULT_LOGIN_LEVELS);
    }
    static fw::ExpectedMessageBox Ask() {
        return {.text = "Are you sure you want to change the default security-level for the selected port ??",
                .icon = fw::Icon::Question,
                .buttons = fw::Buttons::OkCancel,
                .defaultButton = IDCANCEL};
    }
    const Texts kReads = {"4 0", "4 1", "4 2", "4 3", "4 4"};
};

TEST_F(AdminDialogTest, LevelsAreReadAndOneIsSetAfterTheQuestion) {
    Connect();
    OpenLevels([&](CWnd& dlg) {
        EXPECT_EQ(dlg.GetSafeHwnd()->text, "Default Login Levels");
        EXPECT_EQ(Levels(dlg), (Texts{"10", "11", "12", "13", "14"}));
        EXPECT_EQ(RequestsOf(sim::kCmd2PortSecurity), kReads);
        drv.ExpectMessageBox(Error("Select a port first !!"));
        drv.Click(dlg, IDC_LEVELS_SET_NEW_LEVEL);

        drv.Click(dlg, IDC_LEVELS_FIRST_PORT + 3);
        drv.Type(dlg, IDC_LEVELS_NEW_LEVEL, "7");
        // Drops the five opening reads, so an empty list after Cancel proves that the declined
        // question sent nothing.
        sim_->ClearReceived();
        drv.ExpectMessageBox(Ask(), IDCANCEL);
        drv.Click(dlg, IDC_LEVELS_SET_NEW_LEVEL);
        EXPECT_TRUE(sim_->Received().empty());

        drv.ExpectMessageBox(Ask(), IDOK);
        drv.Click(dlg, IDC_LEVELS_SET_NEW_LEVEL);
        // An accepted change is one set request and then a new read of the five ports, so the 7
        // shown below is the projector's answer and not just the typed text.
        Texts expected = {"2 3 7"};
        expected.insert(expected.end(), kReads.begin(), kReads.end());
        EXPECT_EQ(RequestsOf(sim::kCmd2PortSecurity), expected);
        EXPECT_EQ(Levels(dlg), (Texts{"10", "11", "12", "7", "14"}));

        // A level the projector does not take: its status, logged and shown; the dialog stays.
        ClearLog();
        drv.Type(dlg, IDC_LEVELS_NEW_LEVEL, "300");  // sent as its low byte, 44
        drv.ExpectMessageBox(Ask(), IDOK);
        drv.ExpectMessageBox(Error("Command failed (1) (CMD2_PORT_SECURITY) !!"));
        drv.Click(dlg, IDC_LEVELS_SET_NEW_LEVEL);
        EXPECT_EQ(LogWithout("Msg-"), (Texts{"*** ERROR ***    Command failed (1) (CMD2_PORT_SECURITY) !!"}));
        // The low byte of 300 is 300 - 256 = 44. It is the last request received, so a refused set
        // is not followed by a new read.
        EXPECT_EQ(RequestsOf(sim::kCmd2PortSecurity).back(), "2 3 44");
        EXPECT_EQ(drv.LoopDepth(), 1);
        drv.Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(drv.LoopDepth(), 0);
}

TEST_F(AdminDialogTest, FirstUnreadablePortStopsTheReadWithOneBox) {
    struct Case {
        const char* name;
        std::optional<sim::Frame> reply;  // to the read of port 2; none: silence
        const char* box;
    };
    // A good answer for port 2 would be {5, 0x92, 2, {level}}. Each wrong one breaks a single
    // part: Cmd3 names port 3, the data is missing, or the type is 3, which answers a set.
    const Case cases[] = {
        {"silence", std::nullopt, "Invalid (or no) response (CMD2_PORT_SECURITY) !!"},
        {"wrong port", sim::Frame{5, 0x92, 3, {9}}, "Invalid response (CMD2_PORT_SECURITY) !!"},
        {"no data", sim::Frame{5, 0x92, 2, {}}, "Invalid response (CMD2_PORT_SECURITY) !!"},
        {"set reply", sim::Frame{3, 0x92, 2, {9}}, "Invalid response (CMD2_PORT_SECURITY) !!"},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<sim::Frame> reply = c.reply;
        // Ports 0 and 1 get their number plus one, so 1 and 2 are shown. Port 2 gets the case's
        // reply or none. The reply is captured by value because the handler stays installed after
        // this round's locals are gone.
        sim_->SetHandler(sim::kCmd2PortSecurity, [reply](const sim::Request& rq, std::vector<sim::Frame>* replies) {
            if (rq.frame.cmd3 < 2) {
                replies->push_back(sim::Frame{5, 0x92, rq.frame.cmd3, {static_cast<uint8_t>(rq.frame.cmd3 + 1)}});
            } else if (reply) {
                replies->push_back(*reply);
            }
            return true;
        });
        sim_->ClearReceived();
        drv.ExpectMessageBox(Error(c.box));
        OpenLevels([&](CWnd& dlg) {
            // The failed port is marked and the ports after it stay blank, since no request goes
            // out for them.
            EXPECT_EQ(Levels(dlg), (Texts{"1", "2", "<ERR>", "", ""}));
            EXPECT_EQ(RequestsOf(sim::kCmd2PortSecurity), (Texts{"4 0", "4 1", "4 2"}));
            drv.Click(dlg, IDCANCEL);
        });
    }
}

TEST_F(AdminDialogTest, SystemLogEntryOfAtMost45CharactersIsWrittenAfterTheDialogCloses) {
    Connect();
    const std::string entry45 = "Lamp changed by the night shift, hours reset.";
    // Guards the literal: with one character less, the X typed below would still fit and the limit
    // would go untested.
    ASSERT_EQ(entry45.size(), 45u);
    drv.OnNextLoop([&] {
        CWnd* dlg = drv.ActiveWindow();
        ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_INSERT_SYSTEM_LOG);
        EXPECT_EQ(dlg->GetSafeHwnd()->text, "Insert into System Log");
        EXPECT_EQ(fw::FocusWindow(), dlg->GetDlgItem(IDC_SYSTEM_LOG_ENTRY)->GetSafeHwnd());
        drv.Type(*dlg, IDC_SYSTEM_LOG_ENTRY, entry45 + "X");  // the 46th character is not taken
        EXPECT_EQ(dlg->GetDlgItemText(IDC_SYSTEM_LOG_ENTRY), entry45);
        drv.Click(*dlg, IDOK);
    });
    drv.Click(IDC_INSERT_SYSTEM_LOG);
    EXPECT_EQ(drv.LoopDepth(), 0);
    const std::vector<sim::Request> got = sim_->Received();
    // The text travels in one set request, without a terminator; the simulator files it under the
    // same 0x10 that Cmd3 carries.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].frame.type, 2);
    EXPECT_EQ(got[0].frame.cmd3, 0x10);
    EXPECT_EQ(std::string(got[0].frame.data.begin(), got[0].frame.data.end()), entry45);
    EXPECT_EQ(sim_->State().logs[0x10].back(), entry45);

    // Cancel sends nothing.
    sim_->ClearReceived();
    drv.OnNextLoop([&] {
        drv.Type(IDC_SYSTEM_LOG_ENTRY, "not this");
        drv.Click(IDCANCEL);
    });
    drv.Click(IDC_INSERT_SYSTEM_LOG);
    EXPECT_TRUE(sim_->Received().empty());
}

TEST_F(AdminDialogTest, SystemLogEntryWithoutAValidReplyIsReportedAsNotWritten) {
    Connect();
    struct Case {
        const char* name;
        std::optional<sim::Fault::Kind> fault;
        std::optional<sim::Frame> reply;
        Texts log;
    };
    const Case cases[] = {
        {"no reply", sim::Fault::Silence, std::nullopt,
         {"*** ERROR ***    TIMEOUT: Response not received !!"}},
        {"refused", std::nullopt, sim::Frame{3, 0x29, 1, {}},
         {"*** ERROR ***    ERROR: Invalid response (CMD2_LOG_FILES) !!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) {
            sim::Fault f;
            // With its default count the fault silences one request, so it is spent before the
            // second case.
            f.kind = *c.fault;
            sim_->PushFault(f);
        }
        const std::optional<sim::Frame> reply = c.reply;
        if (reply)
            sim_->SetHandler(sim::kCmd2LogFiles, [reply](const sim::Request&, std::vector<sim::Frame>* replies) {
                replies->push_back(*reply);
                return true;
            });
        ClearLog();
        drv.OnNextLoop([&] {
            drv.Type(IDC_SYSTEM_LOG_ENTRY, "shift change");
            drv.Click(IDOK);
        });
        drv.ExpectMessageBox(Error("The entry was not written into the System Log !!"));
        drv.Click(IDC_INSERT_SYSTEM_LOG);
        EXPECT_EQ(LogWithout("Msg-"), c.log);
    }
}

}  // namespace
