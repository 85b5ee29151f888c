/*
 * Puts the link layer's progress, messages and questions into framework windows, and lets handlers
 * check the global link first.
 */
#include "linkui/link_ui_host.h"

#include "framework/app.h"
#include "framework/framework.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"

std::unique_ptr<ILinkProgress> CLinkUiHost::ShowProgress() {
    // The caller owns the dialog; its destructor re-enables the top-level window it disabled.
    return std::make_unique<CProgressIndicatorDlg>(m_mainWindow);
}

void CLinkUiHost::MessageBox(const std::string& text) { AfxMessageBox(text, MB_OK); }

void CLinkUiHost::ErrorBox(const std::string& text, const std::string& title) {
    fw::ShowMessageBox(nullptr, text, title, MB_OK | MB_ICONSTOP);
}

bool CLinkUiHost::AskYesNo(const std::string& text) {
    // No is the default button, and any result but IDYES counts as no.
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool CLinkUiHost::QuitRequested() { return fw::QuitRequested(); }

bool RequireOpenLink() {
    if (g_link.linkType != LINK_NONE) return true;
    AfxMessageBox("A port must be open to use this feature !!");
    return false;
}
