#include "linkui/progress_dlg.h"

#include "resources/shared/link_ui_resources.h"

CProgressIndicatorDlg::CProgressIndicatorDlg(CWnd* parent) : CDialog(IDD_PROGRESS_INDICATOR, parent) {
    Create(IDD_PROGRESS_INDICATOR, parent);
    // The whole top-level window: a page alone would leave the sheet's other tabs live.
    if (CWnd* top = parent != nullptr ? parent->GetTopLevelParent() : nullptr) {
        m_parentTop = top->GetSafeHwnd();
        // A window that is disabled already (an outer operation) is left to whoever disabled it.
        if (top->IsWindowEnabled()) {
            top->EnableWindow(false);
            m_disabledTop = m_parentTop;
        }
    }
    CenterWindow();
    m_text.clear();
    UpdateData(false);
}

CProgressIndicatorDlg::~CProgressIndicatorDlg() {
    DestroyWindow();
    // The parent may have gone while messages were pumped.
    if (m_disabledTop != nullptr && fw::IsAlive(m_disabledTop) && m_disabledTop->object != nullptr)
        m_disabledTop->object->EnableWindow(true);
    if (m_parentTop != nullptr && fw::IsAlive(m_parentTop) && m_parentTop->object != nullptr)
        m_parentTop->object->SetForegroundWindow();
}

void CProgressIndicatorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_BAR, m_progressCtrl);
    DDX_Text(pDX, IDC_PROGRESS_TEXT, m_text);
    UpdateWindow();
}

void CProgressIndicatorDlg::SetRange(int max) {
    m_progressCtrl.SetRange32(0, max);
    Refresh();
}

void CProgressIndicatorDlg::SetPos(int pos) {
    m_progressCtrl.SetPos(pos);
    Refresh();
}

void CProgressIndicatorDlg::SetText(const std::string& text) {
    m_text = text;
    Refresh();
}

void CProgressIndicatorDlg::SetText(const char* text) { SetText(std::string(text != nullptr ? text : "")); }

void CProgressIndicatorDlg::Refresh() {
    UpdateData(false);  // members to controls, then the repaint
    PumpMessages();
}

void CProgressIndicatorDlg::PumpMessages() { fw::PumpWaitingMessages(); }

void CProgressIndicatorDlg::ShowCancelButton() {
    CWnd* button = GetDlgItem(IDCANCEL);
    if (button == nullptr) return;
    button->ShowWindow(SW_SHOW);
    m_cancelShown = true;
    UpdateWindow();
}

void CProgressIndicatorDlg::OnCancel() {
    if (m_cancelShown) m_cancelPressed = true;
}
