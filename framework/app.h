#pragma once
// The application object, message boxes and the common file dialogs.
#include <cstdint>
#include <functional>
#include <string>

#include "framework/wnd.h"

class CWinApp {
public:
    explicit CWinApp(const std::string& appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance() { return true; }
    // The application's message loop: runs until PostQuit (destroying the main window posts it).
    virtual int Run();
    virtual int ExitInstance();
    bool PumpMessage();  // one message; false once the application quits
    HICON LoadIcon(int id) const;  // the registered icon; nullptr (and a fault) when there is none

    const std::string& AppName() const { return m_appName; }
    CWnd* m_pMainWnd = nullptr;

private:
    std::string m_appName;
};

CWinApp* AfxGetApp();
// InitInstance, then Run (or ExitInstance when InitInstance refused); the program's exit code.
int AfxWinMain();
void AfxPostQuitMessage(int exitCode);

// The program's socket support: true when a socket can be made. A test may replace the check
// (nullptr restores it) to take the program's failure path.
bool AfxSocketInit();
namespace fw {
void SetSocketInitCheck(std::function<bool()> check);
}

// The application box: the program's name as title, owned by the active window. Without an
// icon flag it shows no icon.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);

namespace fw {
// A message box with an explicit owner (nullptr: none).
int ShowMessageBox(const CWnd* owner, const std::string& text, const std::string& title, unsigned type);
}

class CFileDialog {
public:
    // filter as "Desc|*.ext|All Files (*.*)|*.*||"; empty: none.
    CFileDialog(bool openFileDialog, const std::string& defExt = std::string(),
                const std::string& fileName = std::string(),
                uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const std::string& filter = std::string(), CWnd* parent = nullptr);

    void SetTitle(const std::string& title) { m_title = title; }
    void SetInitialDir(const std::string& dir) { m_initialDir = dir; }
    // IDOK or IDCANCEL. Unless OFN_NOCHANGEDIR, choosing a file makes its folder the current
    // working directory, as the system dialog does.
    int DoModal();

    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;   // the name part of the path
    std::string GetFileExt() const;    // without the dot
    std::string GetFolderPath() const; // without the trailing separator

    uint32_t m_flags;

private:
    bool m_open;
    std::string m_defExt, m_fileName, m_filter, m_title, m_initialDir, m_path;
    CWnd* m_parent;
};
