// The Connection page: the link's ports, the boot-application hold, login and logout, ping,
// reset and the log switches. The information pass is in projector_info.cpp.
#include "console/proj_comm.h"

#include "platform/format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "console/kinetra_globals.h"
#include "console/kinetra_sheet.h"
#include "display/display_log_dlg.h"
#include "console/login_dlg.h"
#include "console/login_levels_dlg.h"
#include "console/ethernet_config_dlg.h"
#include "console/select_projector_dlg.h"
#include "linkui/link_ui_host.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"
#include "platform/settings.h"
#include "platform/socket.h"

namespace {

constexpr int kSerialOpenAttempts = 10;
constexpr int kTcpOpenAttempts = 4;
constexpr int kCommandTimeoutMs = 4000;
constexpr int kAfterBaudChangeMs = 10;
constexpr int kSerialWaitStepMs = 50;
// The boot-application hold.
constexpr int kBeforeResetMs = 100;
constexpr int kAfterResetMs = 500;
constexpr int kDrainStepMs = 10;
// Also the size of the read buffer, so one read of the drain never asks for more.
constexpr int kDrainChunk = 1024;
constexpr int kBootBaud = 38400;
// With a pause of 10 ms in each pass, 200 passes put about two seconds between breaks.
constexpr int kPassesPerBreak = 200;
constexpr int kBreakMs = 2;
constexpr int kAfterBreakMs = 60;
constexpr int kAfterHandshakeMs = 10;
constexpr char kStayInBootText[] = "STAY IN BOOT";
constexpr char kInBootText[] = "In Boot";
constexpr int kInBootLength = 7;
// The reset and the reconnect after it.
constexpr int kResetWaitSteps = 100;
// 100 steps of 250 ms make a wait of 25 seconds before the reconnect starts.
constexpr int kResetWaitStepMs = 250;
constexpr int kReconnectSeconds = 50;
// Levels from this one up may not change the default levels.
constexpr int kDefaultLevelsMaxLevel = 5;


void ErrorBox(CWnd& owner, const std::string& text) { owner.MessageBox(text, "ERROR", MB_OK | MB_ICONSTOP); }

// A wait that dispatches messages while the sheet stays usable. The sheet defers a close
// asked for meanwhile until every such wait has unwound.
class NestedWait {
public:
    // The cast gives null when the page sits in some other sheet; the wait then runs uncounted.
    // Tying the count to this object's lifetime keeps it right on every early return of the
    // functions that wait.
    explicit NestedWait(CPropertyPage& page) : sheet_(dynamic_cast<CKinetraPropertySheet*>(page.GetSheet())) {
        if (sheet_ != nullptr) sheet_->EnterNestedWait();
    }
    ~NestedWait() {
        if (sheet_ != nullptr) sheet_->LeaveNestedWait();
    }
    // A copy would leave the wait twice for one entry and let the sheet close under a handler that
    // is still running.
    NestedWait(const NestedWait&) = delete;
    NestedWait& operator=(const NestedWait&) = delete;

private:
    CKinetraPropertySheet* sheet_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CProjComm, CPropertyPage)
ON_BN_CLICKED(IDC_SERIAL_PORT, &CProjComm::OnSerialPort)
ON_BN_CLICKED(IDC_EXTERNAL_ETHERNET_PORT, &CProjComm::OnExternalEthernetPort)
ON_BN_CLICKED(IDC_OEM_ETHERNET_PORT, &CProjComm::OnOemEthernetPort)
ON_BN_CLICKED(IDC_SERVER_ETHERNET_PORT, &CProjComm::OnServerEthernetPort)
ON_CBN_SELCHANGE(IDC_BAUD_RATE, &CProjComm::OnBaudRateChange)
ON_EN_KILLFOCUS(IDC_HOST_NAME, &CProjComm::OnHostNameKillFocus)
ON_BN_CLICKED(IDC_GET_PROJECTOR_LIST, &CProjComm::OnGetProjectorList)
ON_BN_CLICKED(IDC_STAY_IN_BOOT, &CProjComm::OnStayInBootApp)
ON_BN_CLICKED(IDC_PING, &CProjComm::OnPing)
ON_BN_CLICKED(IDC_LOGIN, &CProjComm::OnLogin)
ON_BN_CLICKED(IDC_LOGOUT, &CProjComm::OnLogout)
ON_BN_CLICKED(IDC_RESET_PROJECTOR, &CProjComm::OnResetProjector)
ON_BN_CLICKED(IDC_DEFAULT_LOGIN_LEVELS, &CProjComm::OnDefaultLoginLevels)
ON_BN_CLICKED(IDC_DISPLAY_SYSTEM_LOG, &CProjComm::OnDisplaySystemLog)
ON_BN_CLICKED(IDC_INSERT_SYSTEM_LOG, &CProjComm::OnInsertSystemLog)
ON_BN_CLICKED(IDC_MODIFY_ETHERNET_CONFIG, &CProjComm::OnModifyEthernetConfig)
ON_BN_CLICKED(IDC_LOG_RAW_SENT, &CProjComm::OnTransferControls)
ON_BN_CLICKED(IDC_LOG_RAW_RECEIVED, &CProjComm::OnTransferControls)
ON_BN_CLICKED(IDC_LOG_DESCRIPTIONS, &CProjComm::OnTransferControls)
ON_BN_CLICKED(IDC_LOG_PROGRAM_INFO, &CProjComm::OnTransferControls)
ON_BN_CLICKED(IDC_LOG_ERRORS, &CProjComm::OnTransferControls)
ON_BN_CLICKED(IDC_BROWSE_WITHOUT_CONNECTION, &CProjComm::OnTransferControls)
ON_EN_KILLFOCUS(IDC_PC_COM_PORT, &CProjComm::OnTransferControls)
ON_BN_CLICKED(IDC_SHOW_LOG, &CProjComm::OnShowLog)
END_MESSAGE_MAP()

CProjComm::CProjComm() : CPropertyPage(IDD_PROJ_COMM) {}

CProjComm::~CProjComm() {
    // The link layer must not call back into a page that is gone.
    if (g_link.controls == this) LinkSetControls(nullptr);
}

// ---- the link layer's view ------------------------------------------------------------------

bool CProjComm::LogSwitchOn(LogSwitch which) const {
    // The range is tested before the index, so a switch number outside the array reads as off.
    return which >= 0 && which < LOG_SWITCH_COUNT && m_logSwitch[which] != 0;
}

bool CProjComm::StayInBootApp() const { return m_stayInBoot != 0; }

void CProjComm::RefreshLinkControls() { UpdateLinkControls(); }

// ---- data exchange, initialisation, activation ----------------------------------------------

void CProjComm::DoDataExchange(CDataExchange* pDX) {
    // The link layer reads the members filled here, not the controls, so a click on a log switch
    // counts only once an exchange has run.
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROJECTOR_IP_ADDRESS, m_ipAddressCtrl);
    DDX_Control(pDX, IDC_PING_ADDRESS, m_pingAddressCtrl);
    DDX_Control(pDX, IDC_BAUD_RATE, m_baudRateList);
    DDX_Control(pDX, IDC_HOST_NAME, m_hostNameEdit);
    DDX_Control(pDX, IDC_PC_COM_PORT, m_comPortEdit);
    DDX_Check(pDX, IDC_SERIAL_PORT, m_serialPort);
    DDX_Check(pDX, IDC_EXTERNAL_ETHERNET_PORT, m_externalPort);
    DDX_Check(pDX, IDC_OEM_ETHERNET_PORT, m_oemPort);
    DDX_Check(pDX, IDC_SERVER_ETHERNET_PORT, m_serverPort);
    DDX_CBStringExact(pDX, IDC_BAUD_RATE, m_baudText);
    DDX_Text(pDX, IDC_HOST_NAME, m_hostName);
    DDX_Check(pDX, IDC_STAY_IN_BOOT, m_stayInBoot);
    DDX_Check(pDX, IDC_BROWSE_WITHOUT_CONNECTION, m_browseWithoutConnection);
    DDX_Check(pDX, IDC_LOG_RAW_SENT, m_logSwitch[LOG_SWITCH_RAW_SENT]);
    DDX_Check(pDX, IDC_LOG_RAW_RECEIVED, m_logSwitch[LOG_SWITCH_RAW_RECEIVED]);
    DDX_Check(pDX, IDC_LOG_DESCRIPTIONS, m_logSwitch[LOG_SWITCH_DESCRIPTIONS]);
    DDX_Check(pDX, IDC_LOG_PROGRAM_INFO, m_logSwitch[LOG_SWITCH_PROGRAM_INFO]);
    DDX_Check(pDX, IDC_LOG_ERRORS, m_logSwitch[LOG_SWITCH_ERRORS]);
    DDX_TextUnsigned(pDX, IDC_LOGIN_LEVEL, m_loginLevel);
    DDX_Text(pDX, IDC_VERSION_INFO, m_versionText);
    DDX_Text(pDX, IDC_SERIAL_NUMBERS, m_serialNumberText);
    DDX_Text(pDX, IDC_ETHERNET_INFO, m_ethernetText);
    // Last: a port number the user mistyped stops the exchange only here, after every switch.
    DDX_TextRange(pDX, IDC_PC_COM_PORT, m_comPort, 1, 4);
}

bool CProjComm::OnInitDialog() {
    // The list is looked up by its control number because m_baudRateList is tied to its control
    // later, by the exchange. The rates must be in place before m_baudText is matched against them
    // as an exact string.
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_BAUD_RATE))) {
        list->ResetContent();
        for (const char* rate : {"38400", "57600", "115200"}) list->AddString(rate);
    }
    CPropertyPage::OnInitDialog();
    // The default stands unless the settings hold an address; LoadIpAddress leaves m_ipAddress
    // alone when it finds none.
    m_ipAddress = kProjCommDefaultIpAddress;
    LoadIpAddress();
    m_ipAddressCtrl.SetAddress(m_ipAddress);
    m_baudText = "115200";
    g_link.linkType = LINK_NONE;
    m_pingAddressCtrl.SetAddress(127, 0, 0, 1);
    m_logSwitch[LOG_SWITCH_RAW_SENT] = 0;
    m_logSwitch[LOG_SWITCH_RAW_RECEIVED] = 0;
    m_logSwitch[LOG_SWITCH_DESCRIPTIONS] = 1;
    m_logSwitch[LOG_SWITCH_PROGRAM_INFO] = 1;
    m_logSwitch[LOG_SWITCH_ERRORS] = 1;
    UpdateData(false);
    return true;
}

bool CProjComm::OnSetActive() {
    // The boxes are rebuilt from g_link first, since the link may have changed while another page
    // was in front. The information pass needs an open link and is left out without one.
    UpdateLinkControls();
    if (g_link.linkType != LINK_NONE) RefreshProjectorInfo();
    return CPropertyPage::OnSetActive();
}

// Returning false keeps the user on this page. Leaving is refused while the boot hold is set on
// the serial port, and without a link unless browsing without a connection is switched on.
bool CProjComm::OnKillActive() {
    if (m_serialPort != 0 && m_stayInBoot != 0) {
        AfxMessageBox("Serial-Port currently has \"Stay-In-Boot\" set !!");
        return false;
    }
    if (g_link.linkType == LINK_NONE) {
        if (m_browseWithoutConnection == 0) {
            AfxMessageBox("A port must be selected !!");
            return false;
        }
        AfxMessageBox("No port is selected -- Browse without connection");
    }
    return CPropertyPage::OnKillActive();
}

bool CProjComm::PreTranslateMessage(MSG* pMsg) {
    // Enter in the host-name edit takes the focus away from it, so that the name is resolved.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd == m_hostNameEdit.GetSafeHwnd())
        m_ipAddressCtrl.SetFocus();
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// Shared by the switches that need no action beyond being copied into their members.
void CProjComm::OnTransferControls() { UpdateData(true); }

void CProjComm::OnShowLog() { LinkShowLog(); }

// ---- the link's state on the page -----------------------------------------------------------

void CProjComm::UpdateLinkControls() {
    // The link layer can ask for a refresh through RefreshLinkControls at a time when the page has
    // no window.
    if (GetSafeHwnd() == nullptr) return;
    // Everything is first set to the state without a link, then narrowed for the link found in
    // g_link. A TCP link on a port other than the three known ones leaves all boxes clear but
    // still locks the host name, the address and the projector list.
    m_serialPort = m_externalPort = m_oemPort = m_serverPort = 0;
    m_hostNameEdit.SetReadOnly(false);
    m_comPortEdit.SetReadOnly(false);
    m_ipAddressCtrl.EnableWindow(true);
    if (CWnd* list = GetDlgItem(IDC_GET_PROJECTOR_LIST)) list->EnableWindow(true);
    if (g_link.linkType == LINK_SERIAL) {
        m_serialPort = 1;
        // The rate in use replaces the user's choice, as the two can differ after an open.
        m_baudText = std::to_string(g_link.baudRate);
        m_comPort = g_link.comPort;
        m_comPortEdit.SetReadOnly(true);
    } else if (g_link.linkType == LINK_TCP) {
        switch (g_link.tcpPort) {
        case kExternalEthernetPort: m_externalPort = 1; break;
        case kOemEthernetPort: m_oemPort = 1; break;
        case kServerEthernetPort: m_serverPort = 1; break;
        default: break;
        }
        m_hostNameEdit.SetReadOnly(true);
        m_ipAddressCtrl.EnableWindow(false);
        if (CWnd* list = GetDlgItem(IDC_GET_PROJECTOR_LIST)) list->EnableWindow(false);
    }
    UpdateData(false);
}

void CProjComm::LoadIpAddress() {
    plat::SettingsStore store(kProjCommSettingsProgram);
    uint32_t value = 0;
    if (store.GetDword(kProjCommSettingsKey, kProjCommIpAddressValue, &value)) m_ipAddress = value;
}

void CProjComm::SaveIpAddress() {
    plat::SettingsStore store(kProjCommSettingsProgram);
    store.SetDword(kProjCommSettingsKey, kProjCommIpAddressValue, m_ipAddress);
}

bool CProjComm::CheckLink() { return RequireOpenLink(); }

int CProjComm::SelectedBaud() const {
    // Reads the list itself and not m_baudText, so it follows a new selection without an exchange.
    // The entry "57600" gives 57600, no selection gives 0.
    const int sel = m_baudRateList.GetCurSel();
    return sel >= 0 ? std::atoi(m_baudRateList.GetLBText(sel).c_str()) : 0;
}

// ---- ports ----------------------------------------------------------------------------------

void CProjComm::OnSerialPort() {
    // A COM number that is not 1 to 4 has been refused: open nothing, show the link as it is.
    if (!UpdateData(true)) {
        UpdateLinkControls();
        return;
    }
    // The boot hold counts as a wish for the port, so a click on the serial box does not close the
    // line while the hold is set.
    const bool wanted = m_serialPort != 0 || m_stayInBoot != 0;
    // Taken before LinkClose, which ends the link that these fields describe.
    const bool openHere = g_link.linkType == LINK_SERIAL && g_link.comPort == m_comPort;
    // A link is kept if the port is wanted and already open here; the open below then runs again
    // on it, which is how the boot hold returns to normal. With TCP open and the serial box
    // checked, the TCP link is closed and the serial open follows. With this port open and its box
    // cleared, the link is closed and nothing is opened.
    if (!(wanted && (openHere || g_link.linkType == LINK_NONE))) {
        LinkClose();
        if (openHere) return;  // a click on the open port's box closes it
    }
    // Needed when just the boot hold asked for the port and the box itself is clear.
    m_serialPort = 1;
    UpdateData(false);
    // The rate is left in g_link; the open call is given the port and the number of attempts only.
    g_link.baudRate = SelectedBaud();

    const int result = LinkOpenSerial(m_comPort, kSerialOpenAttempts);
    const std::string portName = StrPrintf("COM%d", m_comPort);
    if (result == 1) {
        LinkLog(LOG_PROGRAM_INFO, portName + " Opened: " + m_baudText + " baud");
        RefreshProjectorInfo();
    } else if (result == -1) {
        ErrorBox(*this, "Could not open Serial-Port (" + portName + ") !!\r\n(may be open by another program)");
        LinkLog(LOG_ERROR, "ERROR: Could not open Serial-Port " + portName + " !!  (may be open by another program)");
    } else if (result == -2) {
        ErrorBox(*this, "Projector not responding !!");
        LinkLog(LOG_ERROR, "ERROR: Projector not responding !!");
    }
    // -4: open at 38400 for the boot application, as asked; nothing to say.
}

void CProjComm::OnExternalEthernetPort() {
    OpenEthernetPort(kExternalEthernetPort, "External Ethernet Port", m_externalPort);
}
void CProjComm::OnOemEthernetPort() { OpenEthernetPort(kOemEthernetPort, "OEM Ethernet Port", m_oemPort); }
void CProjComm::OnServerEthernetPort() { OpenEthernetPort(kServerEthernetPort, "Server Ethernet Port", m_serverPort); }

// `box` refers to the page member behind the clicked check box, so setting it and exchanging shows
// the change. Whatever link is open, serial or TCP, is closed first; a click on another port
// therefore switches to it.
void CProjComm::OpenEthernetPort(uint16_t port, const char* portName, int& box) {
    UpdateData(true);
    const bool openHere = g_link.linkType == LINK_TCP && g_link.tcpPort == port;
    LinkClose();
    if (openHere) return;  // a click on the open port's box closes it

    box = 1;
    UpdateData(false);
    UpdateData(true);
    uint32_t address = 0;
    // GetAddress returns how many of the four fields are filled. With fewer than four the box is
    // cleared again and g_link keeps its address and port, though the former link is closed by
    // now.
    if (m_ipAddressCtrl.GetAddress(address) < 4) {
        box = 0;
        UpdateData(false);
        AfxMessageBox("ALL four fields of the IP Address must be filled in !!");
        return;
    }
    m_ipAddress = address;
    g_link.ipAddress = address;
    g_link.tcpPort = port;
    g_link.portName = portName;

    const int result = LinkOpenTcp(address, port, kTcpOpenAttempts, false);
    const std::string name = portName;
    if (result == 1) {
        LinkLog(LOG_PROGRAM_INFO, name + " Opened");
        // The address is stored after a successful open, so a mistyped one does not replace the
        // last that worked.
        SaveIpAddress();
        RefreshProjectorInfo();
    } else if (result == -12) {
        LinkLog(LOG_ERROR, "ERROR: " + name + " is already in use !!");
        ErrorBox(*this, name + " is already in use !!");
    } else if (result == -11) {
        LinkLog(LOG_ERROR, "ERROR: Could not open " + name + " !!");
        ErrorBox(*this, "Could not open " + name + " !!");
    }
}

void CProjComm::OnBaudRateChange() {
    // Only the serial link on COM1 follows at once; otherwise the choice waits for the next open.
    if (g_link.linkType != LINK_SERIAL || g_link.comPort != 1) return;
    const int rate = SelectedBaud();
    // Choosing the rate already in use sends nothing to the projector.
    if (rate == g_link.baudRate) return;
    if (LinkChangeBaud(rate) == 1) {
        LinkLog(LOG_PROGRAM_INFO, StrPrintf("COM1 baud rate changed to %d", rate));
        LinkClock().Sleep(kAfterBaudChangeMs);
    }
}

void CProjComm::OnHostNameKillFocus() {
    if (!UpdateData(true)) return;
    if (m_hostName.empty()) return;  // nothing to resolve: the address stays as it is
    CProgressIndicatorDlg progress(this);
    // The lookup is a single call that reports no steps, so the bar simply stands at 1 of 10 until
    // it returns.
    progress.SetRange(10);
    progress.SetText("Attempting to resolve Host-Name...");
    progress.SetPos(1);
    uint32_t address = 0;
    if (plat::ResolveIPv4(m_hostName, &address)) {
        // The address goes into the control alone; m_ipAddress and g_link take it over when an
        // Ethernet port is opened.
        m_ipAddressCtrl.SetAddress(address);
        const std::string name = m_hostName;
        m_hostName.clear();
        UpdateData(false);
        m_hostName = name;
        UpdateData(false);
    } else {
        AfxMessageBox("Hostname not found (" + m_hostName + ")");
    }
}

void CProjComm::OnGetProjectorList() {
    CSelectProjectorDlg dlg(this);
    // The search runs before the dialog is shown, and with no projector found the dialog does not
    // open. Choosing one fills in the name and the address but opens no link.
    if (dlg.DiscoverProjectors() > 0 && dlg.DoModal() == IDOK) {
        std::string name;
        uint8_t address[4] = {0, 0, 0, 0};
        if (dlg.GetSelectedProjector(name, address)) {
            m_hostName = name;
            m_ipAddressCtrl.SetAddress(address[0], address[1], address[2], address[3]);
            UpdateData(false);
        } else {
            AfxMessageBox("No selection");
        }
    }
}

// ---- the boot-application hold --------------------------------------------------------------

bool CProjComm::DispatchNestedWait() {
    // Handlers run inside this call and may close the link, clear a check box or destroy the page.
    // The window, the quit request and the sheet are therefore looked at afterwards, and callers
    // must test their own state again too.
    fw::PumpWaitingMessages();
    auto* sheet = dynamic_cast<CKinetraPropertySheet*>(GetSheet());
    return GetSafeHwnd() != nullptr && !fw::QuitRequested() && (sheet == nullptr || !sheet->CloseRequested());
}

void CProjComm::OnStayInBootApp() {
    UpdateData(true);
    if (m_stayInBoot == 0) {
        // Cleared: back to the normal open, with the break and the rate negotiation.
        m_versionText.clear();
        UpdateData(false);
        // OnSerialPort finds the port wanted and open, so it keeps the line and runs the open
        // again, now without the hold.
        if (m_serialPort != 0) OnSerialPort();
        return;
    }
    // The user opens the port during this loop: the dispatched click runs OnSerialPort, which sets
    // the link type the loop is watching. A second click on the hold's box clears m_stayInBoot and
    // ends the wait.
    if (g_link.linkType != LINK_SERIAL) {
        AfxMessageBox("Select a Serial-Port to use this feature !!");
        NestedWait wait(*this);
        while (g_link.linkType != LINK_SERIAL) {
            LinkClock().Sleep(kSerialWaitStepMs);
            if (!DispatchNestedWait() || m_stayInBoot == 0) return;
        }
    }
    HoldInBootApp();
}

void CProjComm::HoldInBootApp() {
    // The serial line (the caller waited for it); kept to the end, also when a send closes it.
    ILinkTransport* const line = LinkTransport();
    if (line == nullptr) return;
    ILinkTransport& port = *line;
    NestedWait wait(*this);
    ILinkClock& clock = LinkClock();
    m_versionText = "Stay in BootApp...";
    UpdateData(false);
    clock.Sleep(kBeforeResetMs);

    // The reset makes the projector start over; its boot application then listens for the
    // handshake at 38400 baud.
    CProjMsg reset;
    reset.m_type = MSG_TYPE_SET;
    reset.m_cmd2 = CMD2_SYSTEM_RESET;
    reset.m_cmd3 = 0;
    reset.SetLength(0);
    LinkSend(&reset, true);
    clock.Sleep(kAfterResetMs);

    uint8_t scratch[kDrainChunk];
    // Empties the line in slices so that old output is not searched for the answer. With 1500
    // bytes waiting the first turn reads 1024 and the next at least the remaining 476; the pause
    // lets more arrive before the count is taken again.
    for (int avail; (avail = port.BytesAvailable()) > 0;) {
        clock.Sleep(kDrainStepMs);
        port.Read(scratch, avail < kDrainChunk ? avail : kDrainChunk);
    }
    // Comes after the first reset, which had to go out at the rate the link was using.
    port.SetBaudRate(kBootBaud);

    int passes = 0;
    // An answer split over two passes still counts: "In B" leaves 4 here, and "oot" in the next
    // pass brings it to 7.
    int matched = 0;  // carries over between passes
    for (;;) {
        // Passes 1 to 200 just send the handshake. The 201st first sends a break and another
        // reset, then counts as pass 1, so 200 handshakes again precede the next break.
        if (++passes > kPassesPerBreak) {
            port.SetBreak(true);
            clock.Sleep(kBreakMs);
            port.SetBreak(false);
            clock.Sleep(kAfterBreakMs);
            LinkSend(&reset, true);
            passes = 1;
        }
        // The terminator is left out: 12 bytes go out per pass.
        port.Write(reinterpret_cast<const uint8_t*>(kStayInBootText), sizeof kStayInBootText - 1);
        clock.Sleep(kAfterHandshakeMs);

        // A byte that does not continue the answer starts the match over (it is not taken as
        // a new start itself).
        uint8_t c = 0;
        // The length is tested first, so the index stays inside the expected text and bytes after
        // a full match remain unread.
        while (matched < kInBootLength && port.BytesAvailable() > 0 && port.Read(&c, 1) == 1)
            matched = c == static_cast<uint8_t>(kInBootText[matched]) ? matched + 1 : 0;
        if (matched == kInBootLength) {
            AfxMessageBox("In-Boot confirmation received -- ARM Boot App is currently running",
                          MB_OK | MB_ICONINFORMATION);
            // Both the member and the check box must be cleared before OnSerialPort. It starts by
            // reading the controls, and a box still checked would bring the hold back.
            m_stayInBoot = 0;
            m_versionText.clear();
            UpdateData(false);
            if (m_serialPort != 0) OnSerialPort();
            return;
        }

        if (!DispatchNestedWait()) return;  // the window is closing
        // The click was handled inside DispatchNestedWait, so by now OnStayInBootApp has run to
        // its end and this loop has to stop sending.
        if (m_stayInBoot == 0) {            // a second click (which ran the cleared case)
            if (m_serialPort != 0) OnSerialPort();
            return;
        }
        // The serial box was cleared while messages were dispatched, for example by a change to
        // another port; the hold ends without opening the serial port again.
        if (m_serialPort == 0) {
            m_stayInBoot = 0;
            m_versionText.clear();
            UpdateData(false);
            return;
        }
    }
}

// ---- commands -------------------------------------------------------------------------------

namespace {

// The page's own sets. Ping's status is the page's to judge (5 no answer, 7 failed).
constexpr Cmd2Op kPing{.name = "Ping", .cmd2 = CMD2_PING, .kind = Cmd2Kind::Set, .timeoutMs = kCommandTimeoutMs,
                       .cmd3 = Cmd3Rule::Any, .results = kCmd2ResultsSplit};
constexpr Cmd2Op kLogout{.name = "CMD2_LOGOUT", .cmd2 = CMD2_LOGOUT, .kind = Cmd2Kind::Set,
                         .status = Cmd2Status::P2, .success = Cmd2Success::Completed,
                         .timeoutMs = kCommandTimeoutMs, .results = kCmd2ResultsSplit};

}  // namespace

void CProjComm::OnPing() {
    if (!CheckLink()) return;
    uint8_t a[4] = {0, 0, 0, 0};
    m_pingAddressCtrl.GetAddress(a[0], a[1], a[2], a[3]);
    if (g_pCmd2Protocol == nullptr) return;
    CProjMsg msg;
    // The rule Cmd3Rule::Any lets every status through as kCmd2Ok, so a good return means that an
    // answer came, not that the ping succeeded; msg.m_cmd3 tells that below.
    const int reply = g_pCmd2Protocol->Execute(kPing, 0, msg, a, 4);
    if (reply == kCmd2InvalidReply) AfxMessageBox("Ping failed !!");
    if (reply != kCmd2Ok) return;
    if (msg.m_cmd3 == 5) {
        const std::string text = StrPrintf("No response to Ping (%d.%d.%d.%d) !!", a[0], a[1], a[2], a[3]);
        LinkLog(LOG_ERROR, text);
        AfxMessageBox(text);
    } else if (msg.m_cmd3 == 7) {
        LinkLog(LOG_ERROR, "ERROR: Operation Failed (Ping) !!");
        AfxMessageBox("Ping failed !!");
    } else {
        const std::string text = StrPrintf("Ping (%d.%d.%d.%d) succeeded !!", a[0], a[1], a[2], a[3]);
        LinkLog(LOG_PROGRAM_INFO, text);
        AfxMessageBox(text);
    }
}

void CProjComm::OnLogin() {
    if (!CheckLink()) return;
    CProjectorLoginDlg dlg(this);
    dlg.m_userId = g_rememberedUserId;
    dlg.m_password = g_rememberedPassword;
    // OK says that an attempt was made, not that it worked; GetResult tells the two apart. Cancel
    // ends here without a message.
    if (dlg.DoModal() != IDOK) return;
    std::string userId, password;
    if (dlg.GetResult(userId, password)) {
        // The remembered pair changes on an accepted login only, so a failed attempt leaves the
        // earlier pair as the next preset.
        g_rememberedUserId = userId;
        g_rememberedPassword = password;
        RefreshProjectorInfo();
        MessageBox("Projector Login complete", "SUCCESS", MB_OK | MB_ICONINFORMATION);
    } else {
        ErrorBox(*this, "Projector Login Failed !!");
    }
}

void CProjComm::OnLogout() {
    if (!CheckLink()) return;
    if (g_pCmd2Protocol == nullptr) return;
    CProjMsg msg;
    const int result = g_pCmd2Protocol->Execute(kLogout, 0, msg);
    // A refusal is logged and shown; the success line is logged before the box.
    if (result == kCmd2Failed) ErrorBox(*this, Cmd2Text(kLogout, Cmd2Event::StatusFailed, msg.m_cmd3));
    if (result != kCmd2Ok) return;
    MessageBox("Projector Logout complete", "SUCCESS", MB_OK | MB_ICONINFORMATION);
    int level = 0;
    // The level is asked for again, since the logout can change it; if the query fails the page
    // shows 0.
    m_loginLevel =
        g_pCmd2Protocol != nullptr && g_pCmd2Protocol->QueryLoginLevel(level) == 1 ? static_cast<unsigned>(level) : 0;
    UpdateData(false);
}

void CProjComm::OnResetProjector() {
    if (!CheckLink()) return;
    if (AfxMessageBox("Are you sure you want to reset the projector ??",
                      MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    if (g_pCmd2Protocol == nullptr || g_pCmd2Protocol->SetSystemReset() != 1) {
        ErrorBox(*this, "Error sending reset command to projector");
        return;
    }
    LinkLog(LOG_PROGRAM_INFO, "CMD2_SYSTEM_RESET command succeeded (reset takes 3-9 seconds, then system-init starts)");
    {
        // The inner block takes the indicator down before the reconnect begins. The wait is a
        // fixed one: it neither watches the link nor ends early.
        CProgressIndicatorDlg progress(this);
        progress.SetRange(kResetWaitSteps);
        progress.SetText("Waiting for projector reset...\r\n(then attempt reconnect)");
        for (int step = 1; step <= kResetWaitSteps; ++step) {
            progress.SetPos(step);
            LinkClock().Sleep(kResetWaitStepMs);
        }
    }
    const int result = LinkReconnect(true, kReconnectSeconds);
    if (result == 1) {
        RefreshProjectorInfo();
    } else {
        const std::string text = StrPrintf("Error reconnecting to projector (%d)", result);
        ErrorBox(*this, text);
        LinkLog(LOG_ERROR, text);
    }
}

// ---- administration -------------------------------------------------------------------------

void CProjComm::OnDefaultLoginLevels() {
    if (!CheckLink()) return;
    int level = 0;
    // The level is read from the projector at this moment, as the number shown on the page may be
    // out of date.
    if (g_pCmd2Protocol == nullptr || g_pCmd2Protocol->QueryLoginLevel(level) != 1) {
        ErrorBox(*this, "Error while reading the security level !!");
        return;
    }
    // Level 4 may still open the dialog, level 5 is refused.
    if (level >= kDefaultLevelsMaxLevel) {
        ErrorBox(*this, "Invalid Access Privilege for Default-Security-Level settings !!\r\n(check login level)");
        return;
    }
    CDefaultLoginLevelsDlg dlg(this);
    dlg.DoModal();
}

void CProjComm::OnDisplaySystemLog() {
    if (!CheckLink()) return;
    CDisplayLogDlg dlg(this);
    // The type has to be chosen before DoModal, which returns only when the dialog is done.
    dlg.SetLogType(kLogTypeSystem);
    dlg.DoModal();
}

void CProjComm::OnInsertSystemLog() {
    if (!CheckLink()) return;
    CInsertSystemLog dlg(this);
    dlg.DoModal();
}

void CProjComm::OnModifyEthernetConfig() {
    if (!CheckLink()) return;
    CProjectorEthernetConfigDlg dlg(this);
    const bool ok = dlg.DoModal() == IDOK;
    // Settings may have been applied before the user cancelled, so the page is refreshed in that
    // case too.
    if (ok || dlg.AnyApplied()) RefreshProjectorInfo();
}
