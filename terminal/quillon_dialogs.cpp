#include "terminal/quillon_dialogs.h"

#include "resources/quillon/quillon_resources.h"
#include "terminal/quillon_version.h"
#include "terminal/terminal_settings.h"

CPasswordDlg::CPasswordDlg(CWnd* parent) : CDialog(quillon::IDD_PASSWORD, parent) {}

bool CPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(quillon::kPasswordEditId)) edit->SetFocus();
    return false;
}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, quillon::kPasswordEditId, m_password);
    // The box takes no more than the password's length; a longer text never matches.
    if (pDX->m_bSaveAndValidate && m_password.size() > quillon::kMaxFactoryPasswordLength)
        m_password.resize(quillon::kMaxFactoryPasswordLength);
}

CQuillonAboutDlg::CQuillonAboutDlg(CWnd* parent) : CDialog(quillon::IDD_ABOUTBOX, parent) {}

bool CQuillonAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(quillon::kAboutVersionId, quillon::FormatAboutVersion());
    return true;
}
