/*
 * Starts the program by registering resources, starting sockets and building the settings store
 * and main frame, and takes the frame down again at exit.
 */
#include "terminal/quillon_app.h"

#include "framework/resources.h"
#include "framework/window.h"
#include "resources/quillon/quillon_resources.h"
#include "terminal/terminal_settings.h"

CQuillonApp::CQuillonApp() : CWinApp("Quillon") {}

CQuillonApp::~CQuillonApp() { m_frame.reset(); }

bool CQuillonApp::InitInstance() {
    quillon::RegisterQuillonResources();
    if (!AfxSocketInit()) {
        std::string text;
        // The text comes from the resources, so they must be registered before this point.
        LoadString(text, quillon::IDS_SOCKETS_INIT_FAILED);
        AfxMessageBox(text);
        return false;
    }
    // Created before the frame, which is given a reference to it.
    m_settings = std::make_unique<plat::SettingsStore>(quillon::kSettingsProgram);
    m_frame = std::make_unique<CMainFrame>(*m_settings, quillon::LogPathInCurrentFolder());
    m_pMainWnd = m_frame.get();
    fw::SetMainWindow(m_frame.get());
    if (!m_frame->LoadFrame(quillon::IDR_MAINFRAME)) return false;
    m_frame->Document().OnNewDocument();
    return true;
}

int CQuillonApp::ExitInstance() {
    m_frame.reset();
    return CWinApp::ExitInstance();
}
