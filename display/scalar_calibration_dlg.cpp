#include "display/scalar_calibration_dlg.h"

#include <cfloat>
#include <cmath>

#include "link/cmd2_protocol.h"
#include "resources/kinetra/display_dialogs_resources.h"

namespace {

constexpr int kValueIds[4] = {IDC_SCALAR_H_UP, IDC_SCALAR_H_DN, IDC_SCALAR_V_UP, IDC_SCALAR_V_DN};
constexpr char kRangeMessage[] = "Please enter a number above 0 and up to 1.";

// A value above 0 and up to 1. Code 0 of the fraction stands for 1.0, so 0 itself cannot be
// sent: it is refused here with the range, not turned into its opposite.
void DDX_Scalar(CDataExchange* pDX, int id, float& value) {
    float typed = value;
    DDX_TextRange(pDX, id, typed, -FLT_MAX, FLT_MAX);
    if (!pDX->m_bSaveAndValidate || pDX->Failed()) return;
    if (!(typed > 0.0f && typed <= 1.0f)) {
        AfxMessageBox(kRangeMessage, MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = typed;
}

}  // namespace

BEGIN_MESSAGE_MAP(CScalarCalibrationDlg, CDialog)
ON_EN_KILLFOCUS(IDC_SCALAR_H_UP, &CScalarCalibrationDlg::OnHUpDone)
ON_EN_KILLFOCUS(IDC_SCALAR_H_DN, &CScalarCalibrationDlg::OnHDnDone)
ON_EN_KILLFOCUS(IDC_SCALAR_V_UP, &CScalarCalibrationDlg::OnVUpDone)
ON_EN_KILLFOCUS(IDC_SCALAR_V_DN, &CScalarCalibrationDlg::OnVDnDone)
END_MESSAGE_MAP()

CScalarCalibrationDlg::CScalarCalibrationDlg(CWnd* parent) : CDialog(IDD_SCALAR_CALIBRATION, parent) {
    RegisterDisplayDialogsResources();
}

CScalarCalibrationDlg::~CScalarCalibrationDlg() = default;

void CScalarCalibrationDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SCALAR_STATUS, m_status);
    for (int i = 0; i < 4; ++i) {
        // A value the projector never gave is shown empty, not as a 0 it does not hold.
        if (!pDX->m_bSaveAndValidate && !m_known[i]) {
            std::string empty;
            DDX_Text(pDX, kValueIds[i], empty);
        } else {
            DDX_Scalar(pDX, kValueIds[i], m_values[i]);
        }
    }
}

bool CScalarCalibrationDlg::TakeValue(int index) {
    // Only the edit being sent: the others may hold nothing yet.
    CDataExchange dx(this, true);
    DDX_Scalar(&dx, kValueIds[index], m_values[index]);
    return !dx.Failed();
}

bool CScalarCalibrationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ReadValues();
    return true;
}

void CScalarCalibrationDlg::OnOK() { EndDialog(IDOK); }

int CScalarCalibrationDlg::ReadValues() {
    m_status = "Error receiving data!!";
    CCmd2Protocol* lib = g_pCmd2Protocol;
    int sent = 0;
    while (lib != nullptr && sent < 4 && lib->SendScalarCalibration(sent, sent == 0) == kCmd2Ok) ++sent;
    if (sent < 4) {
        // The replies of the queries that did go out are due: they are read, not left for the
        // next exchange to take as its own.
        float ignored = 0;
        for (int i = 0; i < sent; ++i) lib->ReadScalarCalibrationReply(i, ignored);
        UpdateData(false);
        RememberShown();
        return 0;
    }

    m_status.clear();
    bool denied = false;
    for (int i = 0; i < 4; ++i) {
        float value = 0;
        const int result = lib->ReadScalarCalibrationReply(i, value);
        if (denied) continue;  // read only to keep the link in step
        if (result == kCmd2Ok) {
            m_known[i] = true;
            m_values[i] = static_cast<float>(std::floor(static_cast<double>(value) * 100000 + 0.5) * 0.00001);
        } else if (result == kCmd2NackAccess) {
            m_status = "Cannot read data (invalid access privilege)";
            denied = true;
        }
    }
    UpdateData(false);
    RememberShown();
    return denied ? -1 : 1;
}

void CScalarCalibrationDlg::RememberShown() {
    for (int i = 0; i < 4; ++i) m_shown[i] = GetDlgItem(kValueIds[i])->GetWindowText();
}

void CScalarCalibrationDlg::ValueDone(int index) {
    // Leaving an edit the user did not change sends nothing (Close, or a tab through them).
    if (GetDlgItem(kValueIds[index])->GetWindowText() != m_shown[index]) ApplyValue(index);
}

void CScalarCalibrationDlg::ApplyValue(int index) {
    if (!TakeValue(index)) return;
    const int result = g_pCmd2Protocol != nullptr ? g_pCmd2Protocol->SetScalarCalibration(index, m_values[index]) : 0;
    if (result == kCmd2NackAccess)
        AfxMessageBox("ERROR: Invalid Access Privilege !!");
    else if (result != kCmd2Ok)
        AfxMessageBox("ERROR sending data to projector !!");
    ReadValues();
}

bool CScalarCalibrationDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_RETURN) return CDialog::PreTranslateMessage(pMsg);
    // Enter sends the value it was pressed in, and never closes the dialog.
    if (pMsg->hwnd != nullptr && pMsg->hwnd->parent == GetSafeHwnd())
        for (int i = 0; i < 4; ++i)
            if (pMsg->hwnd->id == kValueIds[i]) ApplyValue(i);
    return true;
}
