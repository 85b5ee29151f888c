// Tavrine's picture for the README: the main dialog and its progress window during an
// auto-install of the demo release on the simulator's demo projector, taken from the real
// windows on the display it is given (tools/screenshots.sh runs it under Xvfb):
//   lumora-screenshot-tavrine <folder>   ->  tavrine.png
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "console/select_projector_dlg.h"
#include "framework/framework.h"
#include "framework/input.h"
#include "framework/qt/qt_backend.h"
#include "framework/qt/qt_widgets.h"
#include "installer/install_checkpoint.h"
#include "installer/tavrine_dlg.h"
#include "platform/settings.h"
#include "resources/kinetra/select_projector_resources.h"
#include "resources/tavrine/install_progress_resources.h"
#include "resources/tavrine/tavrine_resources.h"
#include "simulator/installer_demo.h"
#include "simulator/projector_sim.h"

namespace {

bool Fail(const char* what) {
    std::fprintf(stderr, "lumora-screenshot-tavrine: %s\n", what);
    return false;
}

// Sets up the projector and the dialog, then lets a timer watch the install. Once the picture is
// made, saved or not, the timer's callback ends the process, so the code after the wait loop runs
// only if no picture came within 120 seconds.
bool Shoot(const std::filesystem::path& folder) {
    const std::filesystem::path work = std::filesystem::temp_directory_path() / ("lumora-tavrine-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    if (!sim::WriteInstallerDemoImages(work.string())) return Fail("the demo images could not be written");
    const std::filesystem::path release = work / "demo.lumoracinema";
    // Overwriting lets the copy succeed even if an earlier run with the same process number left
    // its folder behind.
    std::filesystem::copy_file(std::filesystem::path(LUMORA_SOURCE_DIR) / "installer/examples/demo.lumoracinema", release,
                               std::filesystem::copy_options::overwrite_existing);

    // The demo projector on an address of loopback's own, slow enough that the install shows.
    std::unique_ptr<sim::Projector> projector;
    uint32_t address = 0;
    // Tries up to 50 addresses, each 7919 further on: process 1234 gives middle bytes 1235, then
    // 9154. The loop stops at the first projector that starts, so address still holds the one in
    // use when it goes into the dialog.
    for (int attempt = 0; attempt < 50 && projector == nullptr; ++attempt) {
        address = 0x7F000000u | (((static_cast<uint32_t>(getpid()) + attempt * 7919u) % 0xFFFEu + 1u) << 8) | 9u;
        sim::Config c;
        c.bindAddress = address;
        c.serial = false;
        sim::StageInstallerDemo(c);
        // Assigned after the demo is staged, so these values win over any that staging put in the
        // same fields.
        c.loginLevel = 4;
        c.resetDelayMs = 300;
        c.longOperationScale = 0.05;
        auto p = std::make_unique<sim::Projector>(c);
        if (p->Start()) projector = std::move(p);
    }
    if (projector == nullptr) return Fail("the projector simulator did not start");

    RegisterTavrineResources();
    RegisterSelectProjectorResources();
    CTavrineDlg dlg;
    if (!dlg.Create(IDD_TAVRINE_DIALOG)) return Fail("Tavrine's dialog did not open");
    dlg.ShowWindow(SW_SHOW);
    if (dlg.OpenReleaseFile(release.string()) != 1) return Fail("the demo release was not taken");
    dynamic_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_TAVRINE_IP_ADDRESS))->SetAddress(address);
    fw::input::Click(*dlg.GetDlgItem(IDC_ETHERNET_PORT_RADIO)->GetSafeHwnd());

    // During the install: once the progress window's step bar has moved, both windows side by
    // side.
    bool ok = false;
    // Timer events are delivered by whichever event loop runs on this thread, so the check goes on
    // even if the click that starts the install does not return until the install ends.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        fw::Window* progress = nullptr;
        // Searched afresh on each tick, because the progress window appears only once the install
        // is under way; until then the callback just returns.
        for (fw::Window* w : fw::TopLevelWindows())
            if (w->templateId == IDD_INSTALL_PROGRESS && w->Visible()) progress = w;
        if (progress == nullptr) return;
        auto* bar = qobject_cast<QProgressBar*>(fwqt::WidgetOf(progress->FindChild(IDC_INSTALL_STEP_BAR)));
        // The bar must be past a third of its range, in whole numbers: for 0 to 100 the bound is
        // 33, so 34 is the first value that passes.
        if (bar == nullptr || bar->value() <= bar->minimum() + (bar->maximum() - bar->minimum()) / 3) return;
        // Both windows are grabbed in the same callback, so they show the same moment of the
        // install.
        const QPixmap main = fwqt::WindowOf(dlg.GetSafeHwnd())->grab();
        const QPixmap side = fwqt::WindowOf(progress)->grab();
        // Leaves a gap of 16 and takes the taller height, with the second window centred. For 400
        // by 300 and 200 by 100 the canvas is 616 by 300 and the second window lands at 416, 100.
        QPixmap both(main.width() + side.width() + 16, std::max(main.height(), side.height()));
        // A new pixmap has undefined contents, so the gap and the strips around the shorter window
        // need a colour.
        both.fill(QColor(0x50, 0x50, 0x50));
        QPainter painter(&both);
        painter.drawPixmap(0, 0, main);
        painter.drawPixmap(main.width() + 16, (both.height() - side.height()) / 2, side);
        // The painter must let go of the pixmap before it is saved.
        painter.end();
        const std::string path = (folder / "tavrine.png").string();
        ok = both.save(QString::fromStdString(path));
        std::printf("%s\n", path.c_str());
        // _exit does not flush stdio, so without this the path could be lost when the output goes
        // to a pipe.
        std::fflush(stdout);
        // The picture is all this is for: the install is left where it is.
        std::error_code ec;
        // _exit runs no destructors and never reaches the removal at the end of Shoot, so the
        // working folder is deleted here. The error code keeps an exception from passing through
        // Qt's event handling.
        std::filesystem::remove_all(work, ec);
        _exit(ok ? 0 : 1);
    });
    poll.start(20);
    // Queued rather than called directly, so the click happens inside the wait loop, with the poll
    // timer running and the time limit already counting.
    QTimer::singleShot(0, [&] { fw::input::Click(*dlg.GetDlgItem(IDC_START_AUTO_INSTALL)->GetSafeHwnd()); });
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The callback uses dlg, so it is stopped before the dialog is destroyed.
    poll.stop();
    dlg.DestroyWindow();
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return ok || Fail("the install showed no progress");
}

}  // namespace

// Exits with 2 on wrong usage and 1 on failure; a saved picture ends the process with 0 from
// inside Shoot.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumora-screenshot-tavrine <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    char tmpl[] = "/tmp/lumora-shots-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return 1;
    setenv("LUMORA_SETTINGS_DIR", tmpl, 1);
    {
        plat::SettingsStore store(kTavrineSettingsProgram);
        store.SetString(kTavrineDiscoveryKey, kDiscoveryBroadcastValue, "127.255.255.255");
    }
    // Reads the setting back the way it will be looked up and goes no further unless it is the
    // loopback broadcast, 0x7FFFFFFF, so discovery cannot reach a real network.
    if (LoadDiscoveryBroadcastAddress(kTavrineSettingsProgram, kTavrineDiscoveryKey) != 0x7FFFFFFFu) return 1;
    fwqt::QtBackend backend(argc, argv);
    fw::SetBackend(&backend);
    fw::SetAppName("Tavrine");
    const bool ok = Shoot(folder);
    fw::SetBackend(nullptr);
    std::filesystem::remove_all(tmpl);
    return ok ? 0 : 1;
}
