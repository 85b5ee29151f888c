#pragma once
// The link layer's host made of the shared windows: the progress indicator over the program's
// main window, and the framework's message boxes. A program installs one with LinkSetHost.
#include <memory>
#include <string>

#include "framework/wnd.h"
#include "link/link_host.h"

class CLinkUiHost : public ILinkHost {
public:
    explicit CLinkUiHost(CWnd* mainWindow = nullptr) : m_mainWindow(mainWindow) {}

    // The parent of every indicator; none: the indicator has no parent.
    void SetMainWindow(CWnd* mainWindow) { m_mainWindow = mainWindow; }
    CWnd* MainWindow() const { return m_mainWindow; }

    std::unique_ptr<ILinkProgress> ShowProgress() override;
    void MessageBox(const std::string& text) override;
    void ErrorBox(const std::string& text, const std::string& title) override;
    bool AskYesNo(const std::string& text) override;
    bool QuitRequested() override;

private:
    CWnd* m_mainWindow;
};

// For a handler that needs the projector: true with a link open, else false after the box
// "A port must be open to use this feature !!".
bool RequireOpenLink();
