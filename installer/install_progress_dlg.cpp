/*
 * Drives the window shown during an install operation through two bars and two texts. The text
 * setters store the string and push both texts to the controls with UpdateData, while the bar
 * methods move a bar and then call Refresh, which repaints and pumps messages. Setting a range
 * puts its bar back to 0, so the range has to come before the steps counted in it.
 */
#include "installer/install_progress_dlg.h"

#include "resources/tavrine/install_progress_resources.h"

BEGIN_MESSAGE_MAP(CInstallProgressDlg, CDialog)
    ON_BN_CLICKED(IDC_INSTALL_CANCEL, &CInstallProgressDlg::OnCancelButton)
END_MESSAGE_MAP()

CInstallProgressDlg::CInstallProgressDlg() : CDialog(IDD_INSTALL_PROGRESS, nullptr) {
    // The window must exist before UpdateData can attach the bars and fill the texts.
    Create(IDD_INSTALL_PROGRESS, nullptr);
    ShowWindow(SW_HIDE);
    CenterWindow();
    m_operationText.clear();
    m_stepText.clear();
    UpdateData(false);
}

// Destroyed here, while the bar members attached to its controls still exist.
CInstallProgressDlg::~CInstallProgressDlg() { DestroyWindow(); }

void CInstallProgressDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INSTALL_OVERALL_BAR, m_overallBar);
    DDX_Control(pDX, IDC_INSTALL_STEP_BAR, m_stepBar);
    DDX_Text(pDX, IDC_INSTALL_OPERATION_TEXT, m_operationText);
    DDX_Text(pDX, IDC_INSTALL_STEP_TEXT, m_stepText);
}

void CInstallProgressDlg::Show() { ShowWindow(SW_SHOWNA); }

void CInstallProgressDlg::SetTitle(const std::string& text) { SetWindowText(text); }

void CInstallProgressDlg::SetOperationText(const std::string& text) {
    m_operationText = text;
    UpdateData(false);
}

void CInstallProgressDlg::SetStepText(const std::string& text) {
    m_stepText = text;
    UpdateData(false);
}

void CInstallProgressDlg::Refresh() {
    UpdateWindow();
    fw::PumpWaitingMessages();
}

void CInstallProgressDlg::SetOverallRange(int n) {
    m_overallRange = n;
    m_overallBar.SetRange32(0, n);
    m_overallBar.SetPos(0);
    Refresh();
}

void CInstallProgressDlg::ExtendOverallRange() {
    // Kept in a member so that repeated extensions add up, 10 to 11 to 12.
    ++m_overallRange;
    m_overallBar.SetRange32(0, m_overallRange);
    Refresh();
}

void CInstallProgressDlg::StepOverall() {
    m_overallBar.SetPos(m_overallBar.GetPos() + 1);
    Refresh();
}

void CInstallProgressDlg::SetOverallPos(int pos) {
    m_overallBar.SetPos(pos);
    Refresh();
}

void CInstallProgressDlg::SetStepRange(int n) {
    m_stepBar.SetRange32(0, n);
    m_stepBar.SetPos(0);
    Refresh();
}

void CInstallProgressDlg::StepStep() {
    m_stepBar.SetPos(m_stepBar.GetPos() + 1);
    Refresh();
}

void CInstallProgressDlg::SetStepPos(int pos) {
    m_stepBar.SetPos(pos);
    Refresh();
}
