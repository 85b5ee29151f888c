// The application object, message boxes and file dialogs.
#include "framework/app.h"

#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/backend.h"

namespace {
CWinApp* g_app = nullptr;
CWnd* g_mainWindow = nullptr;  // for programs without an application object
std::function<bool()> g_socketInitCheck;
}  // namespace

namespace fw {

// The window is stored in both places, so MainWindow still finds it after the application object
// is gone.
void SetMainWindow(CWnd* wnd) {
    if (g_app != nullptr) g_app->m_pMainWnd = wnd;
    g_mainWindow = wnd;
}

CWnd* MainWindow() {
    if (g_app != nullptr && g_app->m_pMainWnd != nullptr) return g_app->m_pMainWnd;
    return g_mainWindow;
}

int ShowMessageBox(const CWnd* owner, const std::string& text, const std::string& title, unsigned type) {
    MessageBoxRequest r = DecodeMessageBox(type);
    Window* ownerWs = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    r.owner = ownerWs != nullptr ? TopLevelOf(ownerWs) : nullptr;
    r.text = text;
    r.title = title;
    // An answer that is not among the box's buttons is replaced by the default button. A Yes/No
    // question with MB_DEFBUTTON2 thus falls back to No.
    const int answer = GetBackend().MessageBox(r);
    for (int a : ButtonAnswers(r.buttons))
        if (a == answer) return answer;
    return r.defaultButton;
}

}  // namespace fw

CWinApp::CWinApp(const std::string& appName) : m_appName(appName) {
    // The object constructed last is the one AfxGetApp returns. The name set below becomes the
    // title of AfxMessageBox.
    g_app = this;
    fw::SetAppName(appName);
}

CWinApp::~CWinApp() {
    // Only the current object clears the pointer; destroying an older one leaves a newer one
    // registered.
    if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
    fw::Loop loop;  // the application loop: ends on the quit request
    fw::RunLoop(loop);
    return ExitInstance();
}

int CWinApp::ExitInstance() { return fw::ExitCode(); }

bool CWinApp::PumpMessage() { return fw::PumpMessage(); }

CWinApp* AfxGetApp() { return g_app; }

// Without an application object the exit code is -1. When InitInstance refuses, the message loop
// is skipped but ExitInstance still supplies the code.
int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}

void AfxPostQuitMessage(int exitCode) { fw::PostQuit(exitCode); }

HICON CWinApp::LoadIcon(int id) const {
    HICON icon = fw::FindIcon(id);
    if (icon == nullptr) fw::ReportFault("icon " + std::to_string(id) + " is not registered");
    return icon;
}

bool AfxSocketInit() {
    // A replaced check decides alone, and no socket is tried.
    if (g_socketInitCheck) return g_socketInitCheck();
    // There is no library to start here; what can fail is making a socket at all.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void fw::SetSocketInitCheck(std::function<bool()> check) { g_socketInitCheck = std::move(check); }

int AfxMessageBox(const std::string& text, unsigned type) {
    // Owned by the active window, else the main window.
    const CWnd* owner = nullptr;
    fw::Window* active = fw::ForegroundWindow();
    // IsAlive comes before the window is dereferenced. A hidden window, or one without an object,
    // leaves owner null, and the main window is used instead.
    if (active != nullptr && fw::IsAlive(active) && active->Visible()) owner = active->object;
    if (owner == nullptr) owner = fw::MainWindow();
    return fw::ShowMessageBox(owner, text, fw::AppName(), type);
}

// --- CFileDialog ---------------------------------------------------------------------------

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defExt, const std::string& fileName, uint32_t flags,
                         const std::string& filter, CWnd* parent)
    : m_flags(flags), m_open(openFileDialog), m_defExt(defExt), m_fileName(fileName), m_filter(filter),
      m_parent(parent) {}

// Collects the settings into one request for the backend. On cancel m_path keeps its earlier
// value. The foreground window becomes the owner only when no parent was given.
int CFileDialog::DoModal() {
    fw::FileDialogRequest r;
    r.save = !m_open;
    fw::Window* ownerWs = m_parent != nullptr ? m_parent->GetSafeHwnd() : fw::ForegroundWindow();
    r.owner = ownerWs != nullptr && fw::IsAlive(ownerWs) ? fw::TopLevelOf(ownerWs) : nullptr;
    r.title = m_title;
    r.fileName = m_fileName;
    r.filter = m_filter;
    r.filters = fw::ParseFileFilter(m_filter);
    r.defExt = m_defExt;
    r.initialDir = m_initialDir;
    r.flags = m_flags;
    std::optional<std::string> chosen = fw::GetBackend().FileDialog(r);
    if (!chosen) return IDCANCEL;
    m_path = *chosen;
    if ((m_flags & OFN_NOCHANGEDIR) == 0) {
        std::error_code ec;
        // The error code form does not throw for a folder that cannot be entered, and the choice
        // still counts as IDOK.
        std::filesystem::current_path(GetFolderPath(), ec);  // as the system dialog leaves it
    }
    return IDOK;
}

std::string CFileDialog::GetFileName() const {
    const std::size_t slash = m_path.find_last_of('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

// Looks at the name part only, so the dot in "/a.b/file" is not taken for an extension. "x.tar.gz"
// gives "gz".
std::string CFileDialog::GetFileExt() const {
    const std::string name = GetFileName();
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFolderPath() const {
    const std::size_t slash = m_path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    // A file directly under the root, such as "/x.bin", keeps "/" as its folder; cutting at the
    // slash would leave an empty string.
    return slash == 0 ? std::string("/") : m_path.substr(0, slash);
}
