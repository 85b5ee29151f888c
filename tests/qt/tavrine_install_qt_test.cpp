// An auto-install on the real widgets against the simulator: the progress window moves while
// the projector writes a flash image, and the result box ends it. A screenshot for a look.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "installer/install_progress_dlg.h"
#include "installer/installer_link.h"
#include "installer/release_installation.h"
#include "link/cmd2_protocol.h"
#include "link/link_clock.h"
#include "platform/socket.h"
#include "resources/tavrine/install_progress_resources.h"
#include "simulator/install_images.h"
#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"
// Qt last: its "slots" keyword would rename the models' members.
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "tests/qt/qt_test_support.h"

namespace {

// The Qt application is the one tavrine_qt_test.cpp sets up for this program.

class DropLog : public ILogSink {
public:
    void AddEntry(const std::string&) override {}
    void ShowLog() override {}
    void ClearLog() override {}
};

class TavrineInstallQtTest : public qttest::QtTest {};

TEST_F(TavrineInstallQtTest, TheProgressWindowMovesWhileTheProjectorWritesItsFlash) {
    RegisterInstallProgressResources();
    const std::filesystem::path dir = std::filesystem::path(QT_TEST_OUTPUT_DIR) / "tavrine-install";
    std::filesystem::create_directories(dir);
    // The version packs major, minor and build: 0x08, 0x02 and 0x000A read as 8.2.10, the number
    // the release file gives for ARM_BOOT_APP.
    const std::vector<uint8_t> image = sim::MakeVersionedImage(0, 0x0802000Au, 200000);
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the release is read.
    std::ofstream(dir / "arm_boot.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::ofstream(dir / "release.lumoracinema", std::ios::binary)
        << "; Lumora Cinema(R) Release Installation File\nNEW_RELEASE 8.2.10 \"Demo\"\n"
           "VERSION ARM_BOOT_APP 8.2.10\nVERSION ARM_MAIN_APP 8.1.50\nVERSION INTF_FPGA_1 8.1.50\n"
           "VERSION DSP_BOOT_APP 8.1.50\nVERSION DSP_DIAG_APP 8.1.50\nVERSION DSP_MAIN_APP 8.1.146\n"
           "VERSION PROC_FPGA_0 8.1.50\nVERSION ADC_MCU 8.1.50\n"
           "FLASH ARM_BOOT_APP arm_boot.bin\nEND_NEW_RELEASE\n";

    sim::Config config;
    // Port 0 lets the system pick a free port, so the real number is known only after Start and is
    // asked for with TcpPort.
    config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
    config.serial = false;
    sim::ProjectorStage stage;
    stage.formatterBoard = sim::kBoardE2;
    stage.formatter = 0;
    // 0x32 is 50, so this is 8.1.50, the version the release lists for every part but ARM_BOOT_APP
    // and DSP_MAIN_APP.
    stage.version = 0x08010032u;
    sim::Stage(config, stage);
    // 0x92 is 146, giving the 8.1.146 listed for DSP_MAIN_APP. It is set after Stage so that
    // nothing Stage writes can replace it.
    config.versions[0x11] = 0x08010092u;
    config.resetDelayMs = 100;
    config.flashInstallMs = 600;  // the projector writes for a while
    sim::Projector projector(config);
    ASSERT_TRUE(projector.Start());
    CScaledLinkClock clock(10);  // the reset's 25 s in 2.5 s
    // The link keeps a pointer to this local clock, as the globals below do to the log and the
    // library, so all of them are cleared before the test returns.
    LinkSetClock(&clock);
    DropLog log;
    g_installerLink.logSink = &log;
    g_installerLink.portName = "External Ethernet Port";
    const std::unique_ptr<CCmd2Protocol> lib = MakeInstallerLibrary();
    g_pCmd2Protocol = lib.get();
    g_installerLink.ipAddress = plat::kLoopback;
    g_installerLink.tcpPort = projector.TcpPort(0);
    ASSERT_EQ(1, g_installerLink.tcpClient.OpenClient(plat::kLoopback, projector.TcpPort(0)));
    g_installerLink.linkType = LINK_TCP;
    CReleaseInstallation release((dir / "release.lumoracinema").string());
    ASSERT_EQ(release.ReadFile(), 1);

    // While the flash is written: what the window shows, once.
    std::string stepText, operationText;
    // Minus one marks a value that was not captured. Without it, the later check for zero hidden
    // lines would pass even if the window was never seen.
    int overall = -1, step = -1, hiddenLines = -1;
    std::vector<std::string> boxes;
    QTimer watcher;
    // RunOperation does not return until the install is over, so the test looks at the window from
    // this timer, which fires while the operation lets Qt handle events.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The result box is recorded and then closed here, since no user is there to press OK and
        // the operation waits for it.
        if (auto* box = Shown<QMessageBox>()) {
            boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            box->done(QMessageBox::Ok);
            return;
        }
        CInstallProgressDlg* dlg = release.ProgressDialog();
        // A filled stepText also serves as the mark that the capture is done, so later ticks only
        // look for the result box.
        if (dlg == nullptr || !stepText.empty()) return;
        auto* text = Widget<QPlainTextEdit>(*dlg, IDC_INSTALL_STEP_TEXT);
        auto* bar = Widget<QProgressBar>(*dlg, IDC_INSTALL_STEP_BAR);
        // The capture waits until the elapsed time is displayed and the bar has left zero, which
        // shows progress during the write and not just an open window.
        if (text == nullptr || bar == nullptr || !text->toPlainText().contains("(elapsed=0:0") || bar->value() <= 0)
            return;
        stepText = text->toPlainText().toStdString();
        // A scroll bar's maximum is zero when the whole text fits, so anything above zero means
        // lines are out of sight.
        hiddenLines = text->verticalScrollBar()->maximum();
        step = bar->value();
        overall = Widget<QProgressBar>(*dlg, IDC_INSTALL_OVERALL_BAR)->value();
        if (auto* op = Widget<QPlainTextEdit>(*dlg, IDC_INSTALL_OPERATION_TEXT)) operationText = op->toPlainText().toStdString();
        Top(*dlg)->grab().save(QString::fromStdString((dir / "install_progress.png").string()));
    });
    watcher.start(10);
    EXPECT_EQ(release.RunOperation(OPERATION_CINEMA_ONLY), 1);
    watcher.stop();

    EXPECT_EQ(boxes, std::vector<std::string>{"SUCCESS: Operation successful"});
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The prefix stops before the last digit of the seconds, so any elapsed time from 0:00 to 0:09
    // passes.
    EXPECT_EQ(stepText.rfind("Installing arm_boot.bin\nas new ARM Boot App\nWait while the projector updates flash... "
                             "(typical=0:03) (elapsed=0:0",
                             0),
              0u)
        << stepText;
    EXPECT_EQ(hiddenLines, 0);  // the three lines shown whole
    EXPECT_GT(step, 0);
    EXPECT_GT(overall, 0);
    EXPECT_EQ(operationText, "Auto Install Cinema...");
    EXPECT_EQ(release.ProgressDialog(), nullptr);
    // The simulator now reports the version built into the image, so the flash data arrived and
    // was taken, beyond what the success box says.
    EXPECT_EQ(projector.State().versions.at(0x00), 0x0802000Au);

    // The link is closed while the library, log and clock still exist; only then are the global
    // pointers to them cleared, ahead of the locals' destruction.
    CloseLink();
    g_pCmd2Protocol = nullptr;
    g_installerLink.logSink = nullptr;
    LinkSetClock(nullptr);
}

}  // namespace
