// Quillon's main frame on the headless backend, against the terminal simulator.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/headless/frame_driver.h"
#include "framework/input.h"
#include "resources/quillon/quillon_resources.h"
#include "terminal/command_ids.h"
#include "terminal/main_frame.h"
#include "terminal/quillon_dialogs.h"
#include "terminal/quillon_version.h"
#include "terminal_fixture.h"

namespace {

using namespace quillon;

class QuillonWindowTest : public termtest::TerminalFixture {
protected:
    void SetUp() override {
        RegisterQuillonResources();
        StartServer();
        frame = std::make_unique<CMainFrame>(*settings, logPath);
        fw::SetMainWindow(frame.get());
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    }
    void TearDown() override {
        frame.reset();
        fw::SetMainWindow(nullptr);
        termtest::TerminalFixture::TearDown();
    }

    void ConnectFromBar() {
        drv.SetIPAddress(*frame, kAddressControlId, "127.0.0.1");
        frame->SetDlgItemText(kPortBoxId, std::to_string(server->Port(0)));
        fw::ChooseCommand(drv, *frame, kCmdConnect);
        ASSERT_TRUE(frame->Session().Connected());
        ASSERT_TRUE(server->WaitForAccepted(1, 5000));
    }

    std::vector<std::string> ViewText() const { return termtest::Lines(frame->View().GetWindowText()); }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(QuillonWindowTest, FrameHasItsMenusToolbarBarsAndTitle) {
    EXPECT_EQ(frame->GetWindowText(), FormatFrameTitle());
    EXPECT_EQ(FormatFrameTitle(ProductVersion{1, 2, 0, 0}), "Quillon V1.2");
    EXPECT_EQ(FormatFrameTitle(ProductVersion{0, 0, 0, 201}), "Quillon V0.0.201");

    const fw::FrameParts& parts = frame->Parts();
    ASSERT_NE(parts.menu, nullptr);
    std::vector<std::string> captions;
    for (const auto& m : parts.menu->menus) captions.push_back(m.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Connection", "&Edit", "&View", "Tools", "&Help"}));
    ASSERT_NE(parts.toolbar, nullptr);
    EXPECT_EQ(parts.toolbar->buttons.size(), 14u);
    EXPECT_EQ(parts.indicators, (std::vector<std::string>{"CAP", "NUM", "SCRL"}));
    EXPECT_EQ(CFrameWnd::CommandPrompt(kCmdConnect), "Connect to projector");
    EXPECT_EQ(CFrameWnd::CommandToolTip(kCmdConnect), "Connect");

    // The bar at first: the factory-default address, port "5000", the command box locked.
    EXPECT_EQ(frame->Bar().GetAddress(), kFactoryDefaultAddress);
    EXPECT_EQ(frame->Bar().GetPortText(), "5000");
    EXPECT_FALSE(frame->GetDlgItem(kCommandBoxId)->IsWindowEnabled());
    EXPECT_TRUE(frame->GetDlgItem(kPortBoxId)->IsWindowEnabled());

    // Enabling while disconnected.
    struct Case { int id; bool enabled; };
    for (const Case c : {Case{kCmdConnect, true}, Case{kCmdDisconnect, false}, Case{kCmdFactoryInfo, false},
                         Case{kCmdSendCommand, false}, Case{kCmdCustomize, false}, Case{kCmdAlwaysLogFile, true},
                         Case{kCmdStartScript, false}, Case{kCmdAbout, true}})
        EXPECT_EQ(frame->QueryCommand(c.id).Enabled(), c.enabled) << c.id;
    EXPECT_FALSE(frame->ExecuteCommand(kCmdDisconnect));

    fw::ChooseCommand(drv, *frame, kCmdAlwaysLogFile);
    EXPECT_TRUE(frame->QueryCommand(kCmdAlwaysLogFile).Checked());
}

TEST_F(QuillonWindowTest, EnterInTheBarSendsExactBytesAndTheEchoAppears) {
    ConnectFromBar();
    EXPECT_TRUE(frame->GetDlgItem(kCommandBoxId)->IsWindowEnabled());
    EXPECT_FALSE(frame->GetDlgItem(kAddressControlId)->IsWindowEnabled());
    EXPECT_TRUE(frame->QueryCommand(kCmdDisconnect).Enabled());
    EXPECT_FALSE(frame->QueryCommand(kCmdConnect).Enabled());
    // The address is remembered for the next start.
    EXPECT_EQ(ReadLastAddress(*settings), (AddressBytes{127, 0, 0, 1}));

    // The editable combo box takes the text as its edit does.
    fw::input::SetEditText(*frame->GetDlgItem(kCommandBoxId)->GetSafeHwnd(), " (sst?) ", 8);
    fw::PressEnter(*frame);
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "(sst?)");
    ASSERT_TRUE(PumpUntil([&] { return ViewText().size() == 2; }));
    EXPECT_EQ(ViewText(), (std::vector<std::string>{"(SST?)", "(SST 1)"}));
    auto* box = static_cast<CComboBox*>(frame->GetDlgItem(kCommandBoxId));
    ASSERT_EQ(box->GetCount(), 1);
    EXPECT_EQ(box->GetLBText(0), " (sst?) ");

    // Clear empties the view; Disconnect unlocks the address again.
    fw::ChooseCommand(drv, *frame, kCmdClear);
    EXPECT_EQ(frame->View().GetWindowText(), "");
    fw::ChooseCommand(drv, *frame, kCmdDisconnect);
    EXPECT_FALSE(frame->Session().Connected());
    EXPECT_TRUE(frame->GetDlgItem(kAddressControlId)->IsWindowEnabled());
}

TEST_F(QuillonWindowTest, InvalidPortIsRefused) {
    frame->SetDlgItemText(kPortBoxId, "abc");
    drv.ExpectMessageBox({.text = "Invalid Port number: 0."});
    fw::ChooseCommand(drv, *frame, kCmdConnect);
    EXPECT_FALSE(frame->Session().Connected());
}

TEST_F(QuillonWindowTest, FactoryInfoAsksForThePassword) {
    ConnectFromBar();
    // No password set: the command says how to set one and asks nothing.
    drv.ExpectMessageBox({.text = FactoryPasswordUnsetText(*settings)});
    fw::ChooseCommand(drv, *frame, kCmdFactoryInfo);

    std::string why;
    ASSERT_TRUE(SetFactoryPassword(*settings, "open-sesame", &why, 10)) << why;
    // A wrong password: the dialog closes and nothing else happens.
    drv.OnNextLoop([&] {
        drv.Type(kPasswordEditId, "wrong");
        drv.Click(IDOK);
    });
    fw::ChooseCommand(drv, *frame, kCmdFactoryInfo);
    EXPECT_TRUE(drv.MessageBoxes().size() == 1);
    EXPECT_EQ(frame->Session().OpenFactoryDialog(), nullptr);
}

// The factory dialog over the frame, end to end: the clock timer, a read, a write behind the
// challenge, the require-all box, and the close on disconnect.
TEST_F(QuillonWindowTest, FactoryDialogReadsAndWritesTheRecord) {
    server->Update([](sim::TerminalConfig& c) { c.fixedChallenge = std::make_pair(uint16_t{0x1234}, uint16_t{0x5678}); });
    std::string why;
    ASSERT_TRUE(SetFactoryPassword(*settings, "open-sesame", &why, 10)) << why;
    ConnectFromBar();
    drv.OnNextLoop([&] {
        drv.Type(kPasswordEditId, "open-sesame");
        drv.Click(IDOK);
    });
    auto readDate = [&] { return drv.FindControl(kReadDateId)->text; };
    auto picker = [&](int id) { return drv.FindControl(id)->dateTime; };
    auto asTuple = [](const fw::DateTime& t) { return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second); };
    drv.OnNextLoop([&] {
        auto* dlg = dynamic_cast<CFactoryInformationDlg*>(drv.ActiveWindow());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(frame->Session().OpenFactoryDialog()->Form(), dlg);
        fw::Window* ws = dlg->GetSafeHwnd();
        EXPECT_EQ(dlg->IsDlgButtonChecked(kFactoryAutoDateId), BST_CHECKED);
        EXPECT_TRUE(fw::TimerRunning(*ws, kFactoryClockTimerId));
        EXPECT_EQ(drv.FindControl(kFactoryModelId)->items, (std::vector<std::string>{"Halden", "Merrit", "Sorrel", "Tamber"}));
        EXPECT_EQ(dlg->GetDlgItemText(kFactoryModelId), "Halden");
        EXPECT_FALSE(drv.FindControl(kFactorySubtypeId)->Enabled());
        EXPECT_FALSE(drv.FindControl(kFactorySubtypeIdId)->Enabled());

        // A tick brings both pickers to the clock.
        drv.SetDateTime(kFactoryDateId, {2001, 2, 3, 4, 5, 6});
        drv.SetDateTime(kFactoryTimeId, {2001, 2, 3, 4, 5, 6});
        const FactoryDateTime before = LocalNow();
        drv.FireTimer(*dlg, kFactoryClockTimerId);
        const FactoryDateTime after = LocalNow();
        for (int id : {kFactoryDateId, kFactoryTimeId}) {
            const fw::DateTime t = picker(id);
            const fw::DateTime lo{before.year, before.month, before.day, before.hour, before.minute, before.second};
            const fw::DateTime hi{after.year, after.month, after.day, after.hour, after.minute, after.second};
            EXPECT_TRUE(asTuple(lo) <= asTuple(t) && asTuple(t) <= asTuple(hi)) << id;
        }

        // With Auto Date a read leaves the pickers; without it they take the record's.
        const fw::DateTime clockValue = picker(kFactoryDateId);
        drv.Click(kFactoryReadId);
        ASSERT_TRUE(PumpUntil([&] { return !readDate().empty(); }));
        EXPECT_EQ(readDate(), "07/04/2008");
        EXPECT_EQ(drv.FindControl(kReadTimeId)->text, "13:45:30");
        EXPECT_EQ(drv.FindControl(kReadModelId)->text, "Halden");
        EXPECT_EQ(drv.FindControl(kReadSerialId)->text, "SN0001");
        EXPECT_EQ(drv.FindControl(kReadSubtypeId)->text, " ");
        EXPECT_EQ(drv.FindControl(kReadSubtypeIdId)->text, "0");
        EXPECT_EQ(dlg->GetDlgItemText(kFactorySerialId), "SN0001");
        EXPECT_EQ(picker(kFactoryDateId), clockValue);
        drv.Click(kFactoryAutoDateId);
        EXPECT_FALSE(fw::TimerRunning(*ws, kFactoryClockTimerId));
        drv.FindControl(kReadDateId)->text.clear();
        drv.Click(kFactoryReadId);
        ASSERT_TRUE(PumpUntil([&] { return !readDate().empty(); }));
        EXPECT_EQ(picker(kFactoryDateId), (fw::DateTime{2008, 7, 4, 13, 45, 30}));
        EXPECT_EQ(picker(kFactoryTimeId), (fw::DateTime{2008, 7, 4, 13, 45, 30}));

        // An empty serial number: the box, nothing sent.
        drv.Type(kFactorySerialId, "");
        drv.ExpectMessageBox({.text = "Require all data fields to be filled:\n\nModel : Halden\nSerial Number : "
                                      "\nSubtype :  \nSubtypeId : 0"});
        drv.Click(kFactoryWriteId);

        drv.SelectText(kFactoryModelId, "Tamber");
        drv.Type(kFactorySerialId, "SN0002");
        drv.SetDateTime(kFactoryDateId, {2010, 1, 2, 23, 59, 59});
        drv.SetDateTime(kFactoryTimeId, {1999, 12, 31, 3, 4, 5});
        drv.Click(kFactoryWriteId);
        ASSERT_TRUE(PumpUntil([&] { return server->Writes().size() == 1; }));
        ASSERT_TRUE(PumpUntil([&] { return !ViewText().empty() && ViewText().back() == "(ACK)"; }));
        // The read is shown; the challenge and the write are not.
        const std::vector<std::string> view = ViewText();
        EXPECT_EQ(std::count(view.begin(), view.end(), "(FCT? 0)"), 2);
        for (const std::string& line : view) EXPECT_EQ(line.find("FCT? 7"), std::string::npos) << line;
        for (const std::string& line : view) EXPECT_EQ(line.find("12524"), std::string::npos) << line;

        frame->Session().Disconnect();  // closes the dialog as with OK
    });
    fw::ChooseCommand(drv, *frame, kCmdFactoryInfo);
    EXPECT_EQ(drv.LoopDepth(), 0);
    EXPECT_EQ(frame->Session().OpenFactoryDialog(), nullptr);
    // 12524: the check value over the fixed challenge.
    EXPECT_EQ(server->Commands(),
              (std::vector<std::string>{"(FCT? 0)", "(FCT? 0)", "(FCT? 7 32)",
                                        "(FCT 12524 0 2010 01 02 03 04 05 \"Tamber\" \"SN0002\" \" \" 0)"}));
    ASSERT_EQ(server->Writes().size(), 1u);
    EXPECT_TRUE(server->Writes()[0].accepted);
    EXPECT_EQ(server->Record(), (sim::FactoryRecord{2010, 1, 2, 3, 4, 5, "Tamber", "SN0002", " ", 0}));
}

}  // namespace
