#pragma once
// The small modeless window that a long operation shows while it works on the user-interface
// thread. While it exists, the top-level window that holds its parent is disabled (the whole
// property sheet, not only a page), so that no second exchange can start from there; every
// update repaints it and dispatches the waiting messages, so the screen stays alive and other
// windows (the log window) stay usable.
#include <string>

#include "framework/framework.h"
#include "link/link_host.h"

class CProgressIndicatorDlg : public CDialog, public ILinkProgress {
public:
    // Visible from here on; parent may be none (batch commands).
    explicit CProgressIndicatorDlg(CWnd* parent = nullptr);
    ~CProgressIndicatorDlg() override;  // destroys the window, re-enables and raises the parent

    void SetRange(int max) override;  // 0..max, 32-bit
    void SetPos(int pos) override;
    void SetText(const std::string& text) override;
    void SetText(const char* text);
    // Dispatches the messages waiting in the queue, one by one, until none waits.
    void PumpMessages() override;

    // Shows the Cancel button, for a wait that the user may abandon (the bridge's wait for its
    // client). The press is only recorded: the waiting operation asks CancelPressed.
    void ShowCancelButton() override;
    bool CancelPressed() const override { return m_cancelPressed; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Cancel, Esc or the close box: recorded while the Cancel button is shown, ignored
    // otherwise; the indicator itself lives until its operation ends.
    void OnCancel() override;

private:
    void Refresh();

    CProgressCtrl m_progressCtrl;
    std::string m_text;
    fw::Window* m_disabledTop = nullptr;  // the top-level window this indicator disabled
    fw::Window* m_parentTop = nullptr;    // the top-level window that holds the parent
    bool m_cancelShown = false;
    bool m_cancelPressed = false;
};
