/*
 * Starts the console: registers the dialog resources, checks for sockets and creates the main
 * property sheet, which becomes the application's main window. It also turns a COM number into a
 * device path, from the settings or by a default rule.
 */
#include "console/kinetra_app.h"

#include <cstdio>

#include "console/kinetra_sheet.h"
#include "console/kinetra_version.h"
#include "console/proj_comm.h"
#include "platform/settings.h"
#include "resources/shared/link_ui_resources.h"
#include "resources/kinetra/login_resources.h"
#include "resources/kinetra/select_projector_resources.h"
#include "resources/kinetra/shell_resources.h"

CKinetraApp::CKinetraApp() : CWinApp("Kinetra") {}

bool CKinetraApp::InitInstance() {
    // Registration precedes everything that looks up a resource, including the error text loaded
    // below when the sockets fail.
    RegisterLinkUiResources();
    RegisterKinetraShellResources();
    RegisterLoginResources();
    RegisterSelectProjectorResources();

    if (!AfxSocketInit()) {
        std::string text;
        LoadString(text, IDS_SOCKETS_INIT_FAILED);
        AfxMessageBox(text);
        return false;
    }
    // No control container to enable: the Server page's browser needs none here.

    char caption[96];
    // The minor number has at least two digits: 2, 5 and 123 give "Version 2.05 (123)".
    std::snprintf(caption, sizeof caption, "Lumora Kinetra -- Version %d.%02d (%d)", KINETRA_VERSION_MAJOR,
                  KINETRA_VERSION_MINOR, KINETRA_VERSION_BUILD);
    // Never deleted: the sheet, its pages and the log window live until the program ends.
    auto* sheet = new CKinetraPropertySheet(caption);
    // A sheet that could not be created is not yet the main window, so it is deleted here.
    if (!sheet->Create(nullptr, KINETRA_SHEET_STYLE, 0)) {
        delete sheet;
        return false;
    }
    m_pMainWnd = sheet;
    return true;
}

std::string KinetraComDevicePath(int comNumber) {
    plat::SettingsStore store(kProjCommSettingsProgram);
    std::string path;
    // An empty stored path counts as none. COM1 then becomes /dev/ttyS0 and COM3 /dev/ttyS2, since
    // COM numbers start at 1 and ttyS numbers at 0.
    if (store.GetString(kSerialPortsSettingsKey, "COM" + std::to_string(comNumber), &path) && !path.empty())
        return path;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}
