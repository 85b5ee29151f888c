// Quillon's main frame on the real widgets, offscreen: connect to the terminal simulator, send a
// command from the bar, see the echo and the reply in the view, and keep a screenshot.
#include <stdlib.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <filesystem>

#include "framework/input.h"
#include "qt_test_support.h"
#include "resources/quillon/quillon_resources.h"
#include "simulator/terminal_server.h"
#include "terminal/command_ids.h"
#include "terminal/main_frame.h"
#include "terminal/quillon_dialogs.h"

namespace {

using namespace quillon;

auto* const g_env = ::testing::AddGlobalTestEnvironment(new qttest::QtEnvironment);

class QuillonQtTest : public qttest::QtTest {
protected:
    void SetUp() override {
        qttest::QtTest::SetUp();
        char tmpl[] = "/tmp/quillon-qt-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
        settings = std::make_unique<plat::SettingsStore>(kSettingsProgram);
        fw::SetAppName("Quillon");
        RegisterQuillonResources();
        sim::TerminalConfig config;
        config.ports = {0};
        server = std::make_unique<sim::TerminalServer>(config);
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override {
        frame.reset();
        fw::SetMainWindow(nullptr);
        server.reset();
        qttest::QtTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string dir;
    std::unique_ptr<plat::SettingsStore> settings;
    std::unique_ptr<sim::TerminalServer> server;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(QuillonQtTest, ConnectsSendsAndShowsTheTraffic) {
    frame = std::make_unique<CMainFrame>(*settings, dir + "/quillon.log");
    fw::SetMainWindow(frame.get());
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    ASSERT_NE(Top(*frame), nullptr);
    EXPECT_TRUE(Top(*frame)->isVisible());

    static_cast<CIPAddressCtrl*>(frame->GetDlgItem(kAddressControlId))->SetAddress(127, 0, 0, 1);
    frame->SetDlgItemText(kPortBoxId, std::to_string(server->Port(0)));
    ASSERT_TRUE(frame->ExecuteCommand(kCmdConnect));
    ASSERT_TRUE(frame->Session().Connected());

    fw::input::SetEditText(*frame->GetDlgItem(kCommandBoxId)->GetSafeHwnd(), "(sst?)", 6);
    ASSERT_TRUE(frame->ExecuteCommand(kCmdSendCommand));
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "(sst?)");

    auto* view = Widget<QPlainTextEdit>(*frame, kViewId);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->toPlainText().contains("(SST 1)"); }));
    EXPECT_TRUE(view->toPlainText().startsWith("(SST?)"));

    Settle();
    EXPECT_TRUE(Top(*frame)->grab().save(QT_TEST_OUTPUT_DIR "/quillon_window.png"));
}

// The factory dialog's pickers are date and time editors, its clock a real timer.
TEST_F(QuillonQtTest, FactoryDialogPickersFollowTheClockTimer) {
    std::vector<std::string> sent;
    FactoryInformation info([&](const std::string& c) { sent.push_back(c); }, CheckValueParams());
    CFactoryInformationDlg dlg(info);
    ASSERT_TRUE(dlg.Create(IDD_FACTORY_INFO));
    dlg.ShowWindow(SW_SHOW);
    auto* date = Widget<QDateEdit>(dlg, kFactoryDateId);
    auto* time = Widget<QTimeEdit>(dlg, kFactoryTimeId);
    ASSERT_NE(date, nullptr);
    ASSERT_NE(time, nullptr);
    dlg.SetPickers({2001, 2, 3, 4, 5, 6});
    EXPECT_EQ(date->date(), QDate(2001, 2, 3));
    EXPECT_EQ(time->time(), QTime(4, 5, 6));
    ASSERT_TRUE(WaitFor([&] { return date->date().year() != 2001; }));
    const FactoryDateTime now = LocalNow();
    EXPECT_EQ(date->date(), QDate(now.year, now.month, now.day));

    // Auto Date off: the timer stops, and what the user sets in each editor is its own part.
    Widget<QCheckBox>(dlg, kFactoryAutoDateId)->click();
    EXPECT_FALSE(fw::TimerRunning(*dlg.GetSafeHwnd(), kFactoryClockTimerId));
    dlg.SetPickers({2001, 2, 3, 4, 5, 6});
    date->setDate(QDate(2010, 1, 2));
    time->setTime(QTime(3, 4, 5));
    EXPECT_EQ(dlg.GetPickers(), (FactoryDateTime{2010, 1, 2, 3, 4, 5}));
    dlg.DestroyWindow();
    EXPECT_TRUE(sent.empty());
}

}  // namespace
