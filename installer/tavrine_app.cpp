/*
 * Registers the resources ahead of the string load and dialog that need them, gives up with a
 * message if sockets fail, runs one modal dialog and declines a message loop, while a separate
 * lookup maps COM numbers to devices.
 */
#include "installer/tavrine_app.h"

#include "installer/install_checkpoint.h"
#include "installer/tavrine_dlg.h"
#include "platform/settings.h"
#include "resources/kinetra/select_projector_resources.h"
#include "resources/tavrine/tavrine_resources.h"

CTavrineApp::CTavrineApp() : CWinApp("Tavrine") {}

bool CTavrineApp::InitInstance() {
    RegisterTavrineResources();
    RegisterSelectProjectorResources();  // the projector search is the same dialog as Kinetra's
    if (!AfxSocketInit()) {
        std::string text;
        LoadString(text, IDS_TAVRINE_SOCKETS_INIT_FAILED);
        AfxMessageBox(text);
        return false;
    }
    // No control container to enable: the installer hosts none.
    CTavrineDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

std::string TavrineComDevicePath(int comNumber) {
    plat::SettingsStore store(kTavrineSettingsProgram);
    std::string path;
    // An empty stored string counts as no setting, so COM1 then becomes /dev/ttyS0.
    if (store.GetString(kTavrineSerialPortsKey, "COM" + std::to_string(comNumber), &path) && !path.empty()) return path;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}
