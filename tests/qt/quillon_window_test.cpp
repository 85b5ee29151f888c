// Quillon's main frame on the real widgets, offscreen: connect to the terminal simulator, send a
// command from the bar, see the echo and the reply in the view, and keep a screenshot.
#include <stdlib.h>

#include <QPlainTextEdit>
#include <filesystem>

#include "framework/input.h"
#include "qt_test_support.h"
#include "resources/quillon/quillon_resources.h"
#include "simulator/terminal_server.h"
#include "terminal/command_ids.h"
#include "terminal/main_frame.h"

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

}  // namespace
