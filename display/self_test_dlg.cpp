/*
 * Runs the projector self-test chosen by radio button and reports in a message box whether it
 * succeeded. The exchange turns the checked button into an index, which OnOK looks up in
 * kTestCodes and sends with a progress window. OnOK does not call the base class, which would
 * close the dialog.
 */
#include "display/self_test_dlg.h"

#include <iterator>

#include "link/cmd2_protocol.h"
#include "linkui/progress_dlg.h"

namespace {

// The test code of each radio button, in the template's order.
constexpr int kTestCodes[] = {0x00, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x20, 0x30, 0x31, 0x32, 0x33, 0x60};
// Catches a button added without a code; the order must still be matched by hand.
static_assert(std::size(kTestCodes) == SELF_TEST_CHOICES);

}  // namespace

CSelfTestDlg::CSelfTestDlg(CWnd* parent) : CDialog(IDD_SELF_TEST, parent) {}
CSelfTestDlg::~CSelfTestDlg() = default;

BEGIN_MESSAGE_MAP(CSelfTestDlg, CDialog)
END_MESSAGE_MAP()

void CSelfTestDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_SELF_TEST_FIRST, m_selection);
}

bool CSelfTestDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_selection = 0;
    UpdateData(false);
    return true;
}

void CSelfTestDlg::OnOK() {
    if (!UpdateData(true)) return;
    // The index is -1 when no button is checked, so it is tested before the lookup.
    if (m_selection < 0 || m_selection >= static_cast<int>(std::size(kTestCodes))) {
        AfxMessageBox("ERROR: Selection not supported !!");
        return;
    }
    CProgressIndicatorDlg progress(this);
    if (g_pCmd2Protocol->SetSystemSelfTest(kTestCodes[m_selection], &progress) == kCmd2Ok)
        MessageBox("Self-Test succeeded !!", "SUCCESS", MB_OK | MB_ICONINFORMATION);
    else
        MessageBox("ERROR: Self-Test Command failed !!", "ERROR", MB_OK | MB_ICONSTOP);
}
