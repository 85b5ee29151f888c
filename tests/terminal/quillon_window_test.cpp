// Quillon's main frame on the headless backend, against the terminal simulator.
#include <gtest/gtest.h>

#include "framework/headless/frame_driver.h"
#include "framework/input.h"
#include "resources/quillon/quillon_resources.h"
#include "terminal/command_ids.h"
#include "terminal/main_frame.h"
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

}  // namespace
