// The main dialog: start-up, the release file, the operation buttons, the hidden keys and the
// close. The connection controls are in tavrine_connection.cpp.
#include "installer/tavrine_dlg.h"

#include <unistd.h>

#include <climits>
#include <fstream>

#include "installer/program_version_info.h"
#include "installer/release_installation.h"
#include "installer/tavrine_dialogs.h"
#include "installer/test_dialog.h"
#include "link/cmd2_protocol.h"
#include "link/link_clock.h"
#include "platform/format.h"
#include "platform/settings.h"
#include "installer/install_checkpoint.h"
#include "installer/install_host.h"
#include "installer/keep_awake.h"
#include "resources/tavrine/tavrine_resources.h"

// Points to the dialog from OnInitDialog until its destructor, and is null otherwise.
// CheckLoginLevel passes it on to the login with a stored pair.
CTavrineDlg* g_pTavrineDlg = nullptr;

namespace {

constexpr char kErrorTitle[] = "ERROR";
constexpr char kNoRelease[] = "<No Release Selected>";
constexpr char kNoConnectionBox[] = "Please select a connection to a projector first!!";
constexpr char kNoReleaseBox[] = "Please select a Release-Installation-File first!!";
constexpr char kReleaseExtension[] = ".lumoracinema";
constexpr size_t kMaxPath = 260;
constexpr int kReconnectSeconds = 5;
constexpr int kOperationBaud = 57600;
constexpr int kBeforeAutoInstallMs = 50;
constexpr int kTipWidth = 200;
// The special operations' choices follow the auto-install; the factory ones start at 16.
constexpr int kOpSpecialBase = OPERATION_CINEMA_ONLY;
// A dialog's radio index is added to its base, so the button order must match the order of the
// operation codes. Factory choice 2, for instance, becomes 18.
constexpr int kOpFactoryBase = OPERATION_FACTORY_CINEMA;

// The folder part of a path, up to and including its last separator; empty when it has none.
std::string FolderOf(const std::string& path) {
    // Both separators are accepted: "a/b.x" gives "a/", and "b.x" gives an empty string, which
    // ChangeDirectory ignores.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool CurrentDirectory(std::string& dir) {
    // One extra byte holds the terminator. A directory longer than 260 characters makes getcwd
    // fail, and the caller then does not open the file dialog.
    char buffer[kMaxPath + 1];
    if (getcwd(buffer, sizeof buffer) == nullptr) return false;
    dir = buffer;
    return true;
}

// The engine's questions beyond its boxes, as this program's dialogs.
class TavrineInstallDialogs final : public IInstallDialogs {
public:
    int SelectFormatterType() override { return AskFormatterType(); }
};
TavrineInstallDialogs g_installDialogs;

void ChangeDirectory(const std::string& dir) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
        // The folder is gone: the paths of the release stay relative to where we are.
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CTavrineDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_BN_CLICKED(IDC_SELECT_RELEASE_FILE, &CTavrineDlg::OnSelectReleaseFile)
    ON_BN_CLICKED(IDC_START_AUTO_INSTALL, &CTavrineDlg::OnStartAutoInstall)
    ON_BN_CLICKED(IDC_SPECIAL_OPERATIONS, &CTavrineDlg::OnSpecialOperations)
    ON_BN_CLICKED(IDC_FACTORY_INSTALLATION, &CTavrineDlg::OnFactoryInstallation)
    ON_BN_CLICKED(IDC_TAVRINE_SHOW_LOG, &CTavrineDlg::OnShowLog)
    ON_BN_CLICKED(IDC_LOG_MESSAGES, &CTavrineDlg::OnLogMessages)
    ON_BN_CLICKED(IDC_SERIAL_PORT_RADIO, &CTavrineDlg::OnSerialPort)
    ON_BN_CLICKED(IDC_ETHERNET_PORT_RADIO, &CTavrineDlg::OnEthernetPort)
    ON_CBN_SELCHANGE(IDC_COM_PORT_LIST, &CTavrineDlg::OnComPortChange)
    ON_CBN_SELCHANGE(IDC_BAUD_RATE_LIST, &CTavrineDlg::OnBaudRateChange)
    ON_BN_CLICKED(IDC_STAY_IN_BOOT_APP, &CTavrineDlg::OnStayInBootApp)
    ON_EN_KILLFOCUS(IDC_TAVRINE_HOST_NAME, &CTavrineDlg::OnHostNameKillFocus)
    ON_BN_CLICKED(IDC_PROJECTOR_SEARCH, &CTavrineDlg::OnProjectorSearch)
END_MESSAGE_MAP()

CTavrineDlg::~CTavrineDlg() {
    // The globals point into this object, so they are cleared before its members go. Each is
    // compared first, so that a pointer someone else has installed meanwhile is left alone.
    if (g_pTavrineDlg == this) g_pTavrineDlg = nullptr;
    if (g_installerLink.logSink == &m_logWindow) g_installerLink.logSink = nullptr;
    if (g_installerLink.connection == m_connectionHooks.get()) g_installerLink.connection = nullptr;
    if (&LinkHost() == m_pLinkHost.get()) LinkSetHost(nullptr);
    if (InstallDialogs() == &g_installDialogs) SetInstallDialogs(nullptr);
    if (g_pProgramVersionInfo == m_pVersionInfo.get()) g_pProgramVersionInfo = nullptr;
    // The release is destroyed while g_pCmd2Protocol is still set; the pointer is cleared last.
    m_pRelease.reset();
    m_pVersionInfo.reset();
    if (g_pCmd2Protocol == m_pProtocol.get()) g_pCmd2Protocol = nullptr;
}

void CTavrineDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The first exchange binds these members to their windows. OnInitDialog therefore fills the
    // lists and sets the address after its base call.
    DDX_Control(pDX, IDC_COM_PORT_LIST, m_comPortList);
    DDX_Control(pDX, IDC_BAUD_RATE_LIST, m_baudRateList);
    DDX_Control(pDX, IDC_TAVRINE_IP_ADDRESS, m_ipAddressCtrl);
    DDX_Control(pDX, IDC_TAVRINE_HOST_NAME, m_hostNameEdit);
    DDX_Text(pDX, IDC_PROJECTOR_INFO, m_projectorInfo);
    DDX_Text(pDX, IDC_SELECTED_RELEASE, m_releaseText);
    DDX_Text(pDX, IDC_TAVRINE_HOST_NAME, m_hostName);
    // 0 is serial, 1 is Ethernet and -1 leaves both buttons clear; ShowLinkControls derives the
    // value from the link type.
    DDX_Radio(pDX, IDC_SERIAL_PORT_RADIO, m_connection);
    DDX_Check(pDX, IDC_STAY_IN_BOOT_APP, m_stayInBoot);
    DDX_Check(pDX, IDC_LOG_MESSAGES, m_logMessages);
}

bool CTavrineDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pVersionInfo = std::make_unique<CProgramVersionInfo>(&TavrineVersionResource());
    g_pProgramVersionInfo = m_pVersionInfo.get();
    const CProgramVersionInfo& v = *m_pVersionInfo;

    if (CMenu* menu = GetSystemMenu(false)) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_TAVRINE_ABOUT, "&About " + v.ProgramName());
    }
    // The minor number has at least two digits: version 3, 7, build 12 is shown as "Version 3.07
    // (12)". A special build adds its text before the version.
    if (v.specialBuild.empty())
        SetWindowText(StrPrintf("%s -- Version %d.%02d (%d)", v.fileDescription.c_str(), v.major, v.minor, v.build));
    else
        SetWindowText(StrPrintf("%s -- %s -- Version %d.%02d (%d)", v.fileDescription.c_str(), v.specialBuild.c_str(),
                                v.major, v.minor, v.build));

    SetIcon(m_hIcon, true);
    SetIcon(m_hSmallIcon, false);
    m_toolTip.Create(this);
    m_toolTip.Activate(true);
    const std::pair<int, int> tips[] = {
        {IDC_PROJECTOR_SEARCH, IDS_TIP_PROJECTOR_SEARCH},     {IDC_TAVRINE_HOST_NAME, IDS_TIP_HOST_NAME},
        {IDC_SELECT_RELEASE_FILE, IDS_TIP_SELECT_RELEASE},    {IDC_START_AUTO_INSTALL, IDS_TIP_AUTO_INSTALL},
        {IDC_SPECIAL_OPERATIONS, IDS_TIP_SPECIAL_OPERATIONS}, {IDC_FACTORY_INSTALLATION, IDS_TIP_FACTORY_INSTALLATION},
        {IDC_TAVRINE_SHOW_LOG, IDS_TIP_SHOW_LOG},             {IDC_STAY_IN_BOOT_APP, IDS_TIP_STAY_IN_BOOT},
        {IDC_LOG_MESSAGES, IDS_TIP_LOG_MESSAGES},
    };
    for (const auto& [control, text] : tips) m_toolTip.AddTool(GetDlgItem(control), text);
    m_toolTip.SetMaxTipWidth(kTipWidth);

    m_logWindow.SetWindowText("Lumora Cinema(R) Install Log");
    // The hooks are set before the remembered release is opened below, since AddPlainLog drops its
    // text while there is no sink.
    g_installerLink.logSink = &m_logWindow;
    g_installerLink.connection = m_connectionHooks.get();
    LinkSetHost(m_pLinkHost.get());
    SetInstallDialogs(&g_installDialogs);
    g_pTavrineDlg = this;

    for (const char* com : {"1", "2", "3", "4"}) m_comPortList.AddString(com);
    // The order of the rates matters: index 2 selects 115200 here, and LowerSerialRate selects
    // 57600 by index 1.
    for (const char* baud : {"38400", "57600", "115200"}) m_baudRateList.AddString(baud);
    m_comPortList.SetCurSel(0);
    m_baudRateList.SetCurSel(2);
    m_releaseText = kNoRelease;

    LoadSettings();
    m_ipAddressCtrl.SetAddress(m_ipAddress);
    g_installerLink.linkType = LINK_NONE;

    if (!m_releasePath.empty()) {
        // The folder is changed before the file is read, because the release's paths are relative
        // to the working directory. If opening fails, the dialog still starts, without a release.
        ChangeDirectory(FolderOf(m_releasePath));
        OpenReleaseFile(m_releasePath);
    }
    // Set before the refresh, whose UpdateData(false) brings the tick to the screen.
    m_logMessages = g_installerLink.logMessages ? 1 : 0;
    RefreshProjectorInfo();
    return true;
}

// ---- settings --------------------------------------------------------------------------

void CTavrineDlg::LoadSettings() {
    plat::SettingsStore store(kTavrineSettingsProgram);
    uint32_t address = 0;
    // A missing address falls back to the default, whereas a missing release path leaves
    // m_releasePath as it was.
    m_ipAddress = store.GetDword(kTavrineConnectionKey, kTavrineIpAddressValue, &address) ? address
                                                                                          : kTavrineDefaultIpAddress;
    std::string path;
    // A stored path longer than 260 characters is cut to that length.
    if (store.GetString(kTavrineReleaseFileKey, kTavrinePreviousValue, &path)) m_releasePath = path.substr(0, kMaxPath);
}

void CTavrineDlg::SaveSettings() {
    plat::SettingsStore store(kTavrineSettingsProgram);
    store.SetDword(kTavrineConnectionKey, kTavrineIpAddressValue, m_ipAddress);
    store.SetString(kTavrineReleaseFileKey, kTavrinePreviousValue, m_releasePath);
}

// ---- the release file ----------------------------------------------------------------------

void CTavrineDlg::AddPlainLog(const std::string& text) {
    if (g_installerLink.logSink != nullptr) g_installerLink.logSink->AddEntry(text);
}

void CTavrineDlg::OnSelectReleaseFile() {
    std::string previous;
    // The working directory is noted before the file dialog runs and restored on Cancel or a
    // failed open. If it cannot be determined, nothing is opened, since there would be no way
    // back.
    if (!CurrentDirectory(previous)) {
        MessageBox("ERROR: Could not determine PC current working directory !!", kErrorTitle, MB_OK | MB_ICONSTOP);
        return;
    }
    // The filter is a label and a pattern separated by a bar, with a double bar as the end mark.
    const std::string filter = StrPrintf("(*%s)|*%s||", kReleaseExtension, kReleaseExtension);
    CFileDialog dlg(true, "", m_releasePath, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, filter, this);
    dlg.SetTitle("Lumora Cinema(R) Release Installation File...");
    if (dlg.DoModal() != IDOK) {
        ChangeDirectory(previous);
        return;
    }
    const std::string path = dlg.GetPathName();
    if (OpenReleaseFile(path) == 1) {
        // The path is replaced and saved after a successful open, so a bad file does not displace
        // the remembered one.
        m_releasePath = path;
        SaveSettings();
        RefreshProjectorInfo();
    } else {
        ChangeDirectory(previous);
    }
}

int CTavrineDlg::OpenReleaseFile(const std::string& path) {
    {
        // This trial open comes before the current release is closed. A file that cannot be opened
        // therefore leaves the current release in use, while a parsing failure further down leaves
        // none.
        std::ifstream test(path, std::ios::binary);
        if (!test) {
            const std::string text = "File " + path + " could not be opened !!";
            MessageBox(text, kErrorTitle, MB_OK | MB_ICONSTOP);
            AddPlainLog("ERROR: " + text);
            return 0;
        }
    }
    if (m_pRelease) {
        AddPlainLog("Selected Release File Closed");
        m_pRelease.reset();
    }
    // The new release stays in a local pointer until it has been parsed, so m_pRelease is either
    // null or fully read. RequireRelease relies on this by testing just the pointer.
    auto release = std::make_unique<CReleaseInstallation>(path);
    if (release->ReadFile() != 1) {
        const std::string text = "File " + path + " parsing failed !!";
        MessageBox(text, kErrorTitle, MB_OK | MB_ICONSTOP);
        AddPlainLog("ERROR: " + text);
        m_releaseText = kNoRelease;
        UpdateData(false);
        return 0;
    }
    m_pRelease = std::move(release);
    AddPlainLog("Selected Release File = " + path);
    std::string report;
    m_pRelease->FormatReleaseReport(report);
    AddPlainLog(report);
    m_releaseText = path + "\r\n\r\n" + report;
    UpdateData(false);
    return 1;
}

// ---- operations ----------------------------------------------------------------------------

bool CTavrineDlg::RequireLink() {
    // Looks at the recorded link type without contacting the projector; ReconnectForOperation
    // finds out whether it still answers.
    if (g_installerLink.linkType != LINK_NONE) return true;
    AfxMessageBox(kNoConnectionBox);
    return false;
}

bool CTavrineDlg::RequireRelease() {
    if (m_pRelease) return true;
    AfxMessageBox(kNoReleaseBox);
    return false;
}

bool CTavrineDlg::ReconnectForOperation() {
    if (Reconnect(true, kReconnectSeconds) == 1) return true;
    MessageBox("Error communicating with projector !!\r\nOperation aborted", kErrorTitle, MB_OK | MB_ICONSTOP);
    return false;
}

// Caps a serial link at 57600: 115200 is lowered, while 38400 and TCP links are left alone. The
// new rate must be stored before NegotiateBaudRate is called.
void CTavrineDlg::LowerSerialRate() {
    if (g_installerLink.linkType != LINK_SERIAL || g_installerLink.baudRate <= kOperationBaud) return;
    g_installerLink.baudRate = kOperationBaud;
    NegotiateBaudRate();
    m_baudRateList.SetCurSel(1);  // the list shows the rate the link runs at
}

// A handler that runs an operation, from its first check to its last step: the reconnect and the
// operation keep the messages flowing, and nothing else may start from here meanwhile.
class CTavrineDlg::Busy {
public:
    // A counter rather than a flag, since RunTestDialog counts here as well. The destructor lowers
    // it on each way out of a handler, early returns included.
    explicit Busy(CTavrineDlg& dlg) : dlg_(dlg) { ++dlg_.m_busy; }
    ~Busy() { --dlg_.m_busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CTavrineDlg& dlg_;
};

// Callers must have passed RequireRelease, because m_pRelease is used without a test. The window
// is disabled during the run, as messages keep flowing and clicks would otherwise get through.
int CTavrineDlg::RunOperation(int code, bool autoInstall, bool raiseAfter) {
    EnableWindow(false);
    if (autoInstall) {
        SetForegroundWindow();
        LinkClock().Sleep(kBeforeAutoInstallMs);
    }
    const int result = m_pRelease->RunOperation(code);
    EnableWindow(true);
    // After a close request there is no refresh, which would query the projector for a dialog
    // about to end. The window has already been enabled again by then.
    if (m_closeRequested) return result;
    if (raiseAfter) SetForegroundWindow();
    RefreshProjectorInfo();
    return result;
}

// Common frame of the three operation buttons. A click during a running operation is dropped, and
// awake lives until after the body has finished.
void CTavrineDlg::RunButton(void (CTavrineDlg::*body)()) {
    if (m_busy > 0) return;
    CKeepAwake awake;
    {
        // The inner block lowers m_busy before the close test below. Otherwise RequestClose would
        // still find a running handler and return without ending the dialog.
        Busy busy(*this);
        UpdateData(true);
        (this->*body)();
    }
    if (m_closeRequested) RequestClose();
}

void CTavrineDlg::OnStartAutoInstall() { RunButton(&CTavrineDlg::AutoInstall); }
void CTavrineDlg::OnSpecialOperations() { RunButton(&CTavrineDlg::SpecialOperations); }
void CTavrineDlg::OnFactoryInstallation() { RunButton(&CTavrineDlg::FactoryInstallation); }

void CTavrineDlg::AutoInstall() {
    // The checks run from cheap to costly and stop at the first failure, which has already shown
    // its own message. The projector is contacted last.
    if (!RequireLink() || !RequireRelease() || !ReconnectForOperation()) return;
    LowerSerialRate();
    RunOperation(OPERATION_AUTO_INSTALL, true, true);
}

void CTavrineDlg::SpecialOperations() {
    if (!RequireLink() || !RequireRelease()) return;
    CSelectInstallationOperationDlg dlg;
    // The question comes before the reconnect, so Cancel causes no traffic.
    if (dlg.DoModal() != IDOK || !ReconnectForOperation()) return;
    RunOperation(dlg.m_choice + kOpSpecialBase, false, true);
}

void CTavrineDlg::FactoryInstallation() {
    if (!RequireLink()) return;
    // The dialog comes back after each step, so boards and clock can be done one after another.
    // Cancel, a failed reconnect, a missing release or a close request ends the loop.
    while (!m_closeRequested) {
        CFactoryInstallationDlg dlg;
        if (dlg.DoModal() != IDOK) break;
        if (!ReconnectForOperation()) break;
        LowerSerialRate();
        const int choice = dlg.m_choice;
        if (choice >= 0 && choice <= 2) {
            // Checked here and not at the top, because setting the clock needs no release file.
            if (!RequireRelease()) break;
            const int result = RunOperation(kOpFactoryBase + choice, false, false);
            if (m_closeRequested) break;
            // The clock dialog follows a successful installation for choices 0 and 1. Choice 2,
            // the processor board alone, goes straight on to the refresh.
            if (result == 1 && choice <= 1) RunRtcTimeDlg();
        } else if (choice == kFactorySetupRtc) {
            RunRtcTimeDlg();
        }
        RefreshProjectorInfo();
    }
}

void CTavrineDlg::RunRtcTimeDlg() {
    if (m_runRtcTimeDlg) m_runRtcTimeDlg(this);
}

void CTavrineDlg::RunTestDialog() {
    // Counting the test dialog as busy blocks the operation buttons and delays a close. The inner
    // block destroys the dialog before the count drops and the close is taken up again.
    ++m_busy;
    {
        CTestDialog dlg;
        dlg.DoModal();
    }
    --m_busy;
    if (m_closeRequested) RequestClose();
}

// ---- log, keys, system menu, close ---------------------------------------------------------

void CTavrineDlg::OnShowLog() {
    // The open log has its own counter: it holds back the close and the T and S keys, but does not
    // count as an operation in RunButton.
    ++m_nested;
    m_logWindow.ShowLog();
    --m_nested;
    if (m_closeRequested) RequestClose();
}

void CTavrineDlg::OnLogMessages() {
    UpdateData(true);
    g_installerLink.logMessages = m_logMessages != 0;
}

bool CTavrineDlg::PreTranslateMessage(MSG* pMsg) {
    m_toolTip.RelayEvent(pMsg);
    if (pMsg->message != WM_KEYDOWN) return CDialog::PreTranslateMessage(pMsg);
    const bool inHostName = pMsg->hwnd != nullptr && pMsg->hwnd == m_hostNameEdit.GetSafeHwnd();
    switch (pMsg->wParam) {
    case VK_RETURN:
        // Enter is swallowed in the whole dialog, so it does not press a default button. In the
        // host name field it starts the lookup first; that updates m_hostName, so moving the focus
        // afterwards does not trigger a second one.
        if (inHostName) {
            ResolveHostName();
            m_ipAddressCtrl.SetFocus();
        }
        return true;
    case 'T':
    case 'S':
        // In the host name field the letters are ordinary typing. Elsewhere T opens the clock
        // dialog and S the test dialog, in either case, since wParam holds a key code and not a
        // character.
        if (inHostName) break;
        // An operation's progress window keeps the messages flowing: nothing starts beside it.
        if (m_busy > 0 || m_nested > 0) return true;
        if (g_installerLink.linkType == LINK_NONE) {
            AfxMessageBox(kNoConnectionBox);
        } else if (pMsg->wParam == 'T') {
            RunRtcTimeDlg();
        } else {
            RunTestDialog();
        }
        return true;
    default: break;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CTavrineDlg::OnSysCommand(unsigned id, long param) {
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing. Other commands go to the base class.
    if ((id & 0xFFF0) == IDM_TAVRINE_ABOUT) {
        CTavrineAboutDlg about(*m_pVersionInfo);
        about.DoModal();
    } else {
        CWnd::OnSysCommand(id, param);
    }
}

void CTavrineDlg::RequestClose() {
    // Set first because running handlers look at it to cut their work short. It is not reset here,
    // so each of them calls RequestClose again when it finishes.
    m_closeRequested = true;
    if (m_logWindow.IsWindowVisible()) {
        // An open log runs its own modal loop. Ending it lets OnShowLog return, lower m_nested and
        // repeat the request.
        m_logWindow.ShowWindow(SW_HIDE);
        m_logWindow.EndModalLoop(IDCANCEL);
    }
    // Handlers still running end first; the last of them closes the dialog.
    if (m_busy > 0 || m_nested > 0) return;
    EndDialog(IDCANCEL);
}

// Cancel and the window's close button take the same path instead of the base handlers, so the
// dialog does not end beneath a running operation.
void CTavrineDlg::OnCancel() { RequestClose(); }

void CTavrineDlg::OnClose() { RequestClose(); }
