/*
 * Puts short modal questions to the user and leaves the answer in a member that the caller reads
 * once DoModal returns. In the choice dialogs, DDX_Radio turns the selected button into an index
 * counted from the first button of its group. Initial values are set before the base OnInitDialog,
 * because that call copies members to the controls. The formatter question also encodes cancelling
 * in its value, while callers of the other two choices must check for IDOK.
 */
#include "installer/tavrine_dialogs.h"

#include "installer/program_version_info.h"
#include "link/version_value.h"
#include "resources/tavrine/tavrine_resources.h"

namespace {
constexpr int kTipWidth = 200;
}

// ---- Factory installation ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFactoryInstallationDlg, CDialog)
    ON_BN_CLICKED(IDC_SETUP_RTC, &CFactoryInstallationDlg::OnSetupRtc)
END_MESSAGE_MAP()

CFactoryInstallationDlg::CFactoryInstallationDlg(CWnd* parent) : CDialog(IDD_FACTORY_INSTALLATION, parent) {}

void CFactoryInstallationDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_FACTORY_BOTH, m_choice);
}

bool CFactoryInstallationDlg::OnInitDialog() {
    m_choice = 0;
    return CDialog::OnInitDialog();
}

void CFactoryInstallationDlg::OnOK() {
    // If the exchange fails the dialog stays open, so OK does not return a stale choice.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CFactoryInstallationDlg::OnSetupRtc() {
    // The value lies outside the radio indexes 0 to 2. The dialog is ended directly, because going
    // through OnOK would run UpdateData and replace it with the selected radio's index.
    m_choice = kFactorySetupRtc;
    EndDialog(IDOK);
}

// ---- Special operation -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectInstallationOperationDlg, CDialog)
    ON_BN_CLICKED(IDC_OP_CINEMA_ONLY, &CSelectInstallationOperationDlg::OnRadio)
    ON_BN_CLICKED(IDC_OP_FORMATTER_ONLY, &CSelectInstallationOperationDlg::OnRadio)
    ON_BN_CLICKED(IDC_OP_VERIFY_ONLY, &CSelectInstallationOperationDlg::OnRadio)
    ON_BN_CLICKED(IDC_OP_FORCE_REINSTALL, &CSelectInstallationOperationDlg::OnRadio)
    ON_BN_CLICKED(IDC_OP_FILE_SYSTEM, &CSelectInstallationOperationDlg::OnRadio)
END_MESSAGE_MAP()

CSelectInstallationOperationDlg::CSelectInstallationOperationDlg(CWnd* parent)
    : CDialog(IDD_SELECT_INSTALL_OPERATION, parent) {}

void CSelectInstallationOperationDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_OP_CINEMA_ONLY, m_choice);
}

bool CSelectInstallationOperationDlg::OnInitDialog() {
    m_choice = 0;
    CDialog::OnInitDialog();
    // The tool tips attach to existing controls, so this follows the base call.
    m_toolTip.Create(this);
    m_toolTip.Activate(true);
    m_toolTip.AddTool(GetDlgItem(IDC_OP_FORCE_REINSTALL), IDS_TIP_FORCE_REINSTALL);
    m_toolTip.AddTool(GetDlgItem(IDC_OP_VERIFY_ONLY), IDS_TIP_VERIFY_ONLY);
    m_toolTip.SetMaxTipWidth(kTipWidth);
    return true;
}

bool CSelectInstallationOperationDlg::PreTranslateMessage(MSG* pMsg) {
    // The tool tip control sees mouse movement just through the messages relayed here.
    m_toolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

// Keeps m_choice in step with each click: the third button of the group gives 2.
void CSelectInstallationOperationDlg::OnRadio() { UpdateData(true); }

// ---- Formatter type ----------------------------------------------------------------------

CFormatterTypeSelectDlg::CFormatterTypeSelectDlg(CWnd* parent) : CDialog(IDD_FORMATTER_TYPE_SELECT, parent) {}

void CFormatterTypeSelectDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_FORMATTER_SXGA, m_choice);
}

bool CFormatterTypeSelectDlg::OnInitDialog() {
    m_choice = 1;
    return CDialog::OnInitDialog();
}

void CFormatterTypeSelectDlg::OnCancel() {
    // Without this the preselected 1 would remain after Cancel and look like an answer.
    m_choice = -1;
    EndDialog(IDCANCEL);
}

int AskFormatterType() {
    CFormatterTypeSelectDlg dlg;
    // The result of DoModal can be ignored because OnCancel has already put -1 into the choice.
    dlg.DoModal();
    return dlg.GetChoice();
}

// ---- About -------------------------------------------------------------------------------

CTavrineAboutDlg::CTavrineAboutDlg(const CProgramVersionInfo& version, CWnd* parent)
    : CDialog(IDD_TAVRINE_ABOUT, parent), m_info(version) {}

void CTavrineAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TAVRINE_ABOUT_VERSION, m_versionText);
    DDX_Text(pDX, IDC_TAVRINE_ABOUT_COPYRIGHT, m_copyright);
}

bool CTavrineAboutDlg::OnInitDialog() {
    // m_info is a reference, so the version record must outlive the dialog. The texts are built
    // before the base call that displays them.
    m_versionText = "Version " + FormatVersion(m_info.major, m_info.minor, m_info.build);
    m_copyright = m_info.copyright;
    SetWindowText("About " + m_info.ProgramName());
    return CDialog::OnInitDialog();
}
