/*
 * Ties the dialog's prompt and four check boxes to its public members; the CDataExchange object
 * decides the direction, so one function both fills the controls and reads them back.
 */
#include "files/file_attributes_dlg.h"

CFileAttributesDlg::CFileAttributesDlg() : CDialog(IDD_FILE_ATTRIBUTES) {}
CFileAttributesDlg::~CFileAttributesDlg() = default;

void CFileAttributesDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILE_ATTRIBUTES_PROMPT, m_prompt);
    DDX_Check(pDX, IDC_FILE_ATTRIBUTES_ARCHIVE, m_archive);
    DDX_Check(pDX, IDC_FILE_ATTRIBUTES_HIDDEN, m_hidden);
    DDX_Check(pDX, IDC_FILE_ATTRIBUTES_READ_ONLY, m_readOnly);
    DDX_Check(pDX, IDC_FILE_ATTRIBUTES_SYSTEM, m_system);
}
