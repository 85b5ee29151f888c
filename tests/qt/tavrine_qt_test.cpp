// Tavrine's windows on the real widgets: the main dialog connected to a simulator with a
// release selected, its small dialogs, the install progress window (not closed by its close box
// or Esc) and the checkpoint question, each laid out whole, with screenshots for a look.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/login_dlg.h"
#include "console/select_projector_dlg.h"
#include "installer/install_checkpoint.h"
#include "installer/install_progress_dlg.h"
#include "installer/program_version_info.h"
#include "installer/tavrine_dialogs.h"
#include "installer/tavrine_dlg.h"
#include "installer/test_dialog.h"
#include "platform/settings.h"
#include "platform/socket.h"
#include "resources/kinetra/select_projector_resources.h"
#include "resources/tavrine/tavrine_resources.h"
#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"
#include "resources/tavrine/checkpoint_resources.h"
#include "resources/tavrine/install_progress_resources.h"
#include "tests/link/link_test_support.h"
#include "tests/qt/layout_check.h"
#include "tests/qt/qt_test_support.h"

namespace {

using Texts = std::vector<std::string>;

// Initialising this variable makes the call run before main, so the environment is registered by
// the time the tests start. GoogleTest takes ownership of the object, and nothing here may delete
// it.
auto* const g_env = ::testing::AddGlobalTestEnvironment(new qttest::QtEnvironment);

class TavrineQtTest : public qttest::QtTest {
protected:
    // The base fixture is set up first, then the dialog templates are registered, because the
    // tests create their windows from template ids. This runs before each test, so both
    // registrations are repeated within one process. The screenshot folder has to exist before
    // Shot saves into it.
    void SetUp() override {
        QtTest::SetUp();
        RegisterTavrineResources();
        RegisterSelectProjectorResources();
        shots_ = std::filesystem::path(QT_TEST_OUTPUT_DIR) / "tavrine";
        std::filesystem::create_directories(shots_);
    }
    // Grabs the whole top-level widget. The old picture is removed first, so a failed save leaves
    // no file instead of one from an earlier run that looks current. EXPECT lets the caller go on
    // to its own cleanup after a failed save.
    void Shot(const CWnd& window, const char* file) {
        const std::string path = (shots_ / file).string();
        std::filesystem::remove(path);
        EXPECT_TRUE(Top(window)->grab().save(QString::fromStdString(path))) << path;
    }

    std::filesystem::path shots_;
};

TEST_F(TavrineQtTest, TheProgressWindowShowsBothTextsAndBarsAndStaysWhenTheUserClosesIt) {
    CInstallProgressDlg dlg;
    dlg.Show();
    dlg.SetTitle("Release 8.1 (50) Test release");
    dlg.SetOperationText("Auto Install...");
    dlg.SetOverallRange(12);
    for (int i = 0; i < 5; ++i) dlg.StepOverall();
    dlg.SetStepText("Flash Install: ARM_BOOT_APP\r\nTypical time: 3 s  Elapsed: 1 s");
    // Both numbers are above 65535, so a value cut to 16 bits on its way to the bar would show:
    // 120000 would arrive as 54464 and 90000 as 24464.
    dlg.SetStepRange(120000);
    dlg.SetStepPos(90000);
    Settle();
    QWidget* top = Top(dlg);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->windowTitle().toStdString(), "Release 8.1 (50) Test release");
    auto* step = Widget<QProgressBar>(dlg, IDC_INSTALL_STEP_BAR);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->maximum(), 120000);
    EXPECT_EQ(step->value(), 90000);
    // LayoutFaults returns texts, so comparing with an empty list instead of asking for empty()
    // prints the faults themselves when the check fails.
    EXPECT_EQ(qttest::LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
    Shot(dlg, "install_progress.png");

    // Both ways a user could dismiss the window are tried in turn. The key event goes straight to
    // the window with sendEvent, which delivers it at once and does not depend on keyboard focus.
    // Visibility is then read twice, from the Qt widget and through the dialog class, so that the
    // two cannot disagree unnoticed.
    top->close();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(top, &esc);
    Settle();
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(TavrineQtTest, TheCheckpointQuestionIsLaidOutWhole) {
    CCheckpointDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHECKPOINT));
    dlg.ShowWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(qttest::LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
    Shot(dlg, "checkpoint.png");
    dlg.DestroyWindow();
}

// A modal dialog of the installer shown modelessly, so that the test can look at it.
void ShowModeless(CDialog& dlg, int templateId) {
    // A failed ASSERT returns from this function only, which is also why the function has to
    // return void.
    ASSERT_TRUE(dlg.Create(templateId));
    dlg.ShowWindow(SW_SHOW);
}

TEST_F(TavrineQtTest, TheMainDialogConnectedWithAReleaseIsLaidOutWhole) {
    // mkdtemp writes the generated name over the X's, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tavrine-qt-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // Set before the store and the dialog are built, and unset at the end so that later tests in
    // this process do not inherit a directory that is gone.
    setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
    plat::SettingsStore store(kTavrineSettingsProgram);
    ASSERT_TRUE(store.SetString(kTavrineDiscoveryKey, kDiscoveryBroadcastValue, "127.255.255.255"));
    const std::string release = std::string(LUMORA_RELEASE_FILES) + "/simulator_staged.lumoracinema";
    ASSERT_TRUE(store.SetString(kTavrineReleaseFileKey, kTavrinePreviousValue, release));
    // Kept so that the working directory can be put back at the end, whatever happens to it while
    // the dialog is open.
    const std::string cwd = std::filesystem::current_path().string();

    // The dialog uses the projector's own port numbers: the simulator gets an address of its own.
    uint32_t address = 0;
    // The lambda builds the configuration around the address it is handed. The same address comes
    // back through the last argument and is entered in the dialog's IP field below, which is how
    // the two sides meet.
    std::unique_ptr<sim::Projector> projector = StartOnOwnLoopback(
        [](uint32_t own) {
            sim::Config config;
            config.bindAddress = own;
            config.loginLevel = 4;
            sim::Stage(config, sim::ProjectorStage());
            return config;
        },
        &address);
    ASSERT_NE(projector, nullptr);

    {
        // The block ends the dialog's life before the simulator is stopped, so the window is never
        // left with a dead peer.
        CTavrineDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_TAVRINE_DIALOG));
        dlg.ShowWindow(SW_SHOW);
        // The address must be in the field before the Ethernet button is clicked, because the
        // click starts the connection. Success is read from the global link state, which turns to
        // LINK_TCP some time after the click, hence the wait.
        static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_TAVRINE_IP_ADDRESS))->SetAddress(address);
        Settle();
        auto* ethernet = Widget<QRadioButton>(dlg, IDC_ETHERNET_PORT_RADIO);
        ASSERT_NE(ethernet, nullptr);
        ethernet->click();
        ASSERT_TRUE(WaitFor([] { return g_installerLink.linkType == LINK_TCP; }));
        Settle();
        QWidget* top = Top(dlg);
        EXPECT_EQ(top->windowTitle().toStdString(), "Lumora Cinema(R) Tavrine -- Version 3.01 (28)");
        EXPECT_TRUE(ethernet->isChecked());
        // "Stay In Boot-App" is a button that stays pressed; the tips are on the widgets.
        auto* boot = Widget<QPushButton>(dlg, IDC_STAY_IN_BOOT_APP);
        ASSERT_NE(boot, nullptr);
        EXPECT_TRUE(boot->isCheckable());
        EXPECT_TRUE(Widget(dlg, IDC_START_AUTO_INSTALL)->toolTip().contains("Starts the automatic installation"));
        EXPECT_TRUE(Widget(dlg, IDC_LOG_MESSAGES)->toolTip().contains("Adds sent and received messages to the log"));
        EXPECT_EQ(qttest::LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
        Shot(dlg, "main_dialog.png");
        // The link is global and does not belong to the dialog, so it is closed explicitly. The
        // hidden keys test counts on finding no connection.
        CloseLink();
        dlg.DestroyWindow();
    }
    projector.reset();
    std::filesystem::current_path(cwd);
    unsetenv("LUMORA_SETTINGS_DIR");
    // With an error_code remove_all does not throw, so a leftover file cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(TavrineQtTest, TheSmallDialogsAreLaidOutWhole) {
    const CProgramVersionInfo version;
    CTavrineAboutDlg about(version);
    CFactoryInstallationDlg factory;
    CSelectInstallationOperationDlg operation;
    CFormatterTypeSelectDlg formatter;
    CTestDialog test;
    CProjectorLoginDlg login(IDD_TAVRINE_LOGIN, nullptr);
    // Each row ties a dialog object to its template id, expected caption and picture name. The
    // rows hold pointers, so the dialogs are declared above and outlive the table.
    const struct {
        CDialog* dlg;
        int id;
        const char* caption;
        const char* file;
    } dialogs[] = {
        {&about, IDD_TAVRINE_ABOUT, "About Lumora Cinema(R) Tavrine", "about.png"},
        {&factory, IDD_FACTORY_INSTALLATION, "Factory Installation Dialog", "factory_installation.png"},
        {&operation, IDD_SELECT_INSTALL_OPERATION, "Select Installation Operation", "select_operation.png"},
        {&formatter, IDD_FORMATTER_TYPE_SELECT, "Formatter Type Select", "formatter_type.png"},
        {&test, IDD_RESET_RECONNECT_TEST, "Reset and Reconnect", "reset_reconnect.png"},
        {&login, IDD_TAVRINE_LOGIN, "Projector Login", "login.png"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.caption);
        ShowModeless(*d.dlg, d.id);
        Settle();
        EXPECT_EQ(Top(*d.dlg)->windowTitle().toStdString(), d.caption);
        EXPECT_EQ(qttest::LayoutFaults(*d.dlg->GetSafeHwnd()), Texts{});
        Shot(*d.dlg, d.file);
        // This destroys only the window. The C++ object stays usable, and the formatter dialog is
        // created a second time from the same object below.
        d.dlg->DestroyWindow();
    }
    // The formatter type SXGA+ is not offered.
    ShowModeless(formatter, IDD_FORMATTER_TYPE_SELECT);
    Settle();
    // isVisible() is also false for a child of a hidden window, so this says something about the
    // button only because the dialog itself has been shown.
    EXPECT_FALSE(Widget(formatter, IDC_FORMATTER_SXGA_PLUS)->isVisible());
    EXPECT_TRUE(Widget<QRadioButton>(formatter, IDC_FORMATTER_KORRIN)->isChecked());
    formatter.DestroyWindow();
}

TEST_F(TavrineQtTest, TheHiddenKeysAreLettersInTheHostNameAndAskForALinkElsewhere) {
    char tmpl[] = "/tmp/tavrine-qt-keys-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    setenv("LUMORA_SETTINGS_DIR", tmpl, 1);
    // A host name typed and left is searched for: on loopback only, and briefly.
    plat::SettingsStore store(kTavrineSettingsProgram);
    ASSERT_TRUE(store.SetString(kTavrineDiscoveryKey, kDiscoveryBroadcastValue, "127.255.255.255"));
    ASSERT_EQ(LoadDiscoveryBroadcastAddress(kTavrineSettingsProgram, kTavrineDiscoveryKey), 0x7FFFFFFFu);
    DiscoverySearchParams params;
    params.waitMs = 10;
    params.emptyWaits = 2;
    // The search parameters are set on the class, not on one dialog, so the defaults are put back
    // at the end for the tests that follow.
    CSelectProjectorDlg::SetSearchParams(params);
    {
        CTavrineDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_TAVRINE_DIALOG));
        dlg.ShowWindow(SW_SHOW);
        Settle();
        // Collects the texts of the message boxes that open, and has to exist before the first key
        // is sent. Declared after the dialog, it is destroyed before it.
        qttest::BoxCloser closer;
        std::vector<std::string>& boxes = closer.boxes;

        auto* log = Widget(dlg, IDC_LOG_MESSAGES);
        log->setFocus();
        // Focus may arrive only after events have been processed, and the key's meaning depends on
        // which control has it.
        ASSERT_TRUE(WaitFor([&] { return log->hasFocus(); }));
        QTest::keyClick(log, Qt::Key_T);
        ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
        EXPECT_EQ(boxes, std::vector<std::string>{"Please select a connection to a projector first!!"});
        QTest::keyClick(log, Qt::Key_Return);  // Enter: the dialog stays
        Settle();
        EXPECT_TRUE(Top(dlg)->isVisible());

        auto* host = Widget<QLineEdit>(dlg, IDC_TAVRINE_HOST_NAME);
        ASSERT_NE(host, nullptr);
        host->setFocus();
        ASSERT_TRUE(WaitFor([&] { return host->hasFocus(); }));
        // The same T that opened a box from the button must now end up as text. The count staying
        // at 1 shows that no second box came up.
        QTest::keyClicks(host, "ST");
        EXPECT_EQ(host->text().toStdString(), "ST");
        EXPECT_EQ(boxes.size(), 1u);
        dlg.DestroyWindow();
    }
    CSelectProjectorDlg::SetSearchParams(DiscoverySearchParams());
    unsetenv("LUMORA_SETTINGS_DIR");
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}

}  // namespace
