/*
 * Exchanges the prompt and the checked colour button with the dialog's members; the first radio
 * button is index 0.
 */
#include "display/color_selection_dlg.h"

CColorSelectionDlg::CColorSelectionDlg(CWnd* parent) : CDialog(IDD_COLOR_SELECTION, parent) {}

CColorSelectionDlg::~CColorSelectionDlg() = default;

BEGIN_MESSAGE_MAP(CColorSelectionDlg, CDialog)
END_MESSAGE_MAP()

void CColorSelectionDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_COLOR_PROMPT, m_prompt);
    DDX_Radio(pDX, IDC_COLOR_ALL, m_selection);
}
