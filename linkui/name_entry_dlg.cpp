#include "linkui/name_entry_dlg.h"

#include "resources/shared/name_entry_resources.h"

CNameEntryDlg::CNameEntryDlg(CWnd* parent) : CDialog(IDD_NAME_ENTRY, parent) {}

CNameEntryDlg::~CNameEntryDlg() = default;

BEGIN_MESSAGE_MAP(CNameEntryDlg, CDialog)
END_MESSAGE_MAP()

void CNameEntryDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NAME_ENTRY_NAME, m_nameEdit);
    DDX_Text(pDX, IDC_NAME_ENTRY_NAME, m_name);
    DDX_Text(pDX, IDC_NAME_ENTRY_PROMPT, m_prompt);
}

bool CNameEntryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The caret after the preset name, so that typing extends it.
    const int end = static_cast<int>(m_name.size());
    m_nameEdit.SetSel(end, end);
    m_nameEdit.SetFocus();
    return false;  // the focus is set
}
