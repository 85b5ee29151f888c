// Takes the README's pictures from the real windows, on the display it is given (the script
// runs it under Xvfb), against the projector simulator on loopback:
//   lumora-screenshots <folder>   ->  kinetra.png, quillon.png
// Each program is driven as a person would: Kinetra connects and opens a display page, Quillon
// connects and sends a command.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "console/kinetra_app.h"
#include "console/kinetra_sheet.h"
#include "framework/framework.h"
#include "framework/input.h"
#include "framework/qt/qt_backend.h"
#include "framework/qt/qt_widgets.h"
#include "link/link.h"
#include "platform/settings.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "resources/quillon/quillon_resources.h"
#include "simulator/projector_sim.h"
#include "simulator/terminal_server.h"
#include "terminal/main_frame.h"

namespace {

constexpr int kWaitMs = 30000;

// Handles Qt events while it waits, since a plain sleep would freeze the windows and hold up
// whatever done() is looking for. Gives up after kWaitMs, 30 seconds.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > kWaitMs) return false;
        // The 20 caps one pass at 20 ms, so a steady stream of events cannot keep done() and the
        // time limit from being checked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Always takes the full time. It serves where there is no condition to hand to WaitFor, such as a
// page having finished drawing.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Fail(const char* what) {
    std::fprintf(stderr, "lumora-screenshots: %s\n", what);
    return false;
}

// Grabbing renders the widget itself, so other windows lying over it do not show in the picture.
// The folder must already exist; main creates it.
bool Save(const CWnd& window, const std::filesystem::path& file) {
    QWidget* top = fwqt::WindowOf(window.GetSafeHwnd());
    if (top == nullptr || !top->grab().save(QString::fromStdString(file.string()))) {
        std::fprintf(stderr, "lumora-screenshots: %s could not be taken\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

// Kinetra on its CSC page, with the colour record the simulator's projector holds.
bool Kinetra(const std::filesystem::path& folder) {
    // The Connection page speaks to the projector's own ports: an address of loopback's own.
    const uint32_t address = 0x7F000000u | ((static_cast<uint32_t>(getpid()) % 0xFFFEu + 1u) << 8) | 9u;
    sim::Config config;
    // The middle two bytes come from the process number, so runs side by side seldom share an
    // address. Process 1234 gives 1234 % 65534 + 1 = 1235, which is 0x04D3, and so 0x7F04D309; the
    // result stays between 1 and 65534.
    config.bindAddress = address;
    config.serial = false;
    config.versions[0x03] = 0x01020003u;  // every board of the projector answers
    sim::Projector projector(config);
    if (!projector.Start()) return Fail("the projector simulator did not start");
    std::vector<uint8_t> csc(54, 0);
    const uint16_t words[27] = {8602, 65306, 0, 230, 7962, 0, 0, 410, 7782, 0, 0, 0, 0, 0, 0,
                                655, 0, 65208, 1638, 0, 0, 3277, 3277, 3277, 182, 0, 65354};
    for (int i = 0; i < 27; ++i) {
        // Low byte first: 8602 is 0x219A and is stored as 0x9A, 0x21. The 27 words fill the 54
        // bytes exactly.
        csc[2 * i] = static_cast<uint8_t>(words[i]);
        csc[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    // Set before Kinetra starts, so the record is in place whenever the page asks for it.
    projector.Fs()->SetActive(0x09, csc);

    CKinetraApp app;
    if (!app.InitInstance()) return Fail("Kinetra did not start");
    auto* sheet = dynamic_cast<CKinetraPropertySheet*>(app.m_pMainWnd);
    if (sheet == nullptr) return Fail("Kinetra has no main window");
    auto* ip = dynamic_cast<CIPAddressCtrl*>(sheet->ConnectionPage().GetDlgItem(IDC_PROJECTOR_IP_ADDRESS));
    ip->SetAddress(address);
    // The address must be in its box before this click, which sets off the connection awaited
    // below.
    fw::input::Click(*sheet->ConnectionPage().GetDlgItem(IDC_EXTERNAL_ETHERNET_PORT)->GetSafeHwnd());
    if (!WaitFor([] { return g_link.linkType == LINK_TCP; })) return Fail("Kinetra did not connect");
    // The page is picked by its index, so reordering the sheet's tabs would change the picture.
    fw::input::SelectTab(*sheet->GetSafeHwnd(), 6);
    Settle(500);
    const bool ok = Save(*sheet, folder / "kinetra.png");
    // The result is already held in ok, so the link and the window are taken down even if the
    // picture failed.
    LinkClose();
    sheet->DestroyWindow();
    delete sheet;
    return ok;
}

// Quillon connected to the simulator's terminal protocol, after a status query.
bool Quillon(const std::filesystem::path& folder) {
    using namespace quillon;
    sim::TerminalConfig config;
    config.ports = {0};
    sim::TerminalServer server(config);
    if (!server.Start()) return Fail("the terminal simulator did not start");
    fw::SetAppName("Quillon");
    RegisterQuillonResources();
    plat::SettingsStore settings(kSettingsProgram);
    auto frame = std::make_unique<CMainFrame>(settings, (std::filesystem::temp_directory_path() / "quillon-shot.log").string());
    fw::SetMainWindow(frame.get());
    if (!frame->LoadFrame(IDR_MAINFRAME)) return Fail("Quillon's window did not open");
    static_cast<CIPAddressCtrl*>(frame->GetDlgItem(kAddressControlId))->SetAddress(127, 0, 0, 1);
    // The server was given port 0 and got a free one from the system, so the real number has to be
    // asked for and typed in.
    frame->SetDlgItemText(kPortBoxId, std::to_string(server.Port(0)));
    if (!frame->ExecuteCommand(kCmdConnect)) return Fail("Quillon did not connect");
    for (const char* command : {"(sst?)", "(lmp?)", "(pwr?)"}) {
        // The 6 equals the length of each of these three commands; check it when adding one of
        // another length.
        fw::input::SetEditText(*frame->GetDlgItem(kCommandBoxId)->GetSafeHwnd(), command, 6);
        frame->ExecuteCommand(kCmdSendCommand);
        // Lets the reply arrive and be shown before the next command goes out, so the view reads
        // in order.
        Settle(200);
    }
    Settle(300);
    const bool ok = Save(*frame, folder / "quillon.png");
    // Cleared while the frame still exists, so the framework is not left with a pointer to a
    // destroyed window.
    fw::SetMainWindow(nullptr);
    frame.reset();
    return ok;
}

}  // namespace

// Exits with 0 only if both pictures were saved, 1 on failure and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumora-screenshots <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    char tmpl[] = "/tmp/lumora-shots-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return 1;
    // Points the settings at a temporary folder before any store is opened, so the user's own are
    // neither read nor changed.
    setenv("LUMORA_SETTINGS_DIR", tmpl, 1);
    {
        plat::SettingsStore store("kinetra");
        // The loopback network's broadcast address keeps discovery on this machine. The braces end
        // the store's life before Kinetra runs.
        store.SetString("SOFTWARE\\Zentarix\\Kinetra\\Discovery", "BroadcastAddress", "127.255.255.255");
    }
    fwqt::QtBackend backend(argc, argv);
    fw::SetBackend(&backend);
    bool ok = Kinetra(folder);
    fw::ResetState();
    // Quillon stands first in the && so that it runs even when Kinetra failed; the other way round
    // its picture would be skipped.
    ok = Quillon(folder) && ok;
    fw::ResetState();
    // The backend is a local object, so it is unregistered before main's end destroys it.
    fw::SetBackend(nullptr);
    std::filesystem::remove_all(tmpl);
    return ok ? 0 : 1;
}
