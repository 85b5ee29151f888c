/*
 * Shows the program's version in the About box. OnInitDialog builds the text before it calls the
 * base class, whose data exchange then runs DoDataExchange to fill the edit.
 */
#include "console/about_dlg.h"

#include "console/kinetra_version.h"
#include "link/version_value.h"
#include "resources/kinetra/shell_resources.h"

CKinetraAboutDlg::CKinetraAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CKinetraAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_VERSION, m_version);
}

bool CKinetraAboutDlg::OnInitDialog() {
    m_version = "Version " + FormatVersion(KINETRA_VERSION_MAJOR, KINETRA_VERSION_MINOR, KINETRA_VERSION_BUILD);
    return CDialog::OnInitDialog();  // the text goes to the edit
}
