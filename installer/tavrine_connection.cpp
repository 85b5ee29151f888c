// The main dialog's connection controls, the projector info and the login-level check.
#include <cstring>

#include "console/login_dlg.h"
#include "installer/installer_select_projector.h"
#include "installer/program_version_info.h"
#include "installer/release_installation.h"
#include "installer/tavrine_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/log_levels.h"
#include "linkui/progress_dlg.h"
#include "linkui/rtc_time_dlg.h"
#include "platform/format.h"
#include "platform/socket.h"
#include "resources/tavrine/tavrine_resources.h"

// Login state kept between checks. CheckLoginLevel reuses userId and password while stored is 1
// and the connected projector's ID equals projectorId, so one login can serve several operations.
InstallerLogin g_installerLogin;

namespace {

constexpr char kErrorTitle[] = "ERROR";
constexpr unsigned kErrorBox = MB_OK | MB_ICONSTOP;
constexpr char kSerialBusy[] = "Could not open Serial-Port !!\r\n(may be open by another program)";
constexpr char kLoginFailed[] = "Projector Login failed !!";
constexpr int kOpenSeconds = 5;
constexpr int kOemOpenSeconds = 3;
constexpr uint16_t kExternalPort = 43680;
constexpr uint16_t kOemPort = 43681;
constexpr char kExternalPortName[] = "External Ethernet Port";
constexpr char kOemPortName[] = "OEM Ethernet Port";

// Levels 0 and 4 permit upgrades. The 16 that CheckLoginLevel records when the level cannot be
// read is refused here like other values.
bool UpgradeLevel(int level) { return level == 0 || level == 4; }

// What the link layer asks of the main dialog.
class TavrineConnection final : public IInstallerConnection {
public:
    explicit TavrineConnection(CTavrineDlg& dlg) : dlg_(dlg) {}
    // The leading :: matters: without it the name would find this member and call itself without
    // end.
    int CheckLoginLevel() override { return ::CheckLoginLevel(); }
    // A reconnect goes back to the address that was connected: the host name is not looked up
    // again, since a lookup in the middle of an install could find another device.
    void ResolveHostName() override {}
    // The link layer can ask for a refresh while the dialog has no window; the controls are
    // touched just when there is one.
    void RefreshConnection() override {
        if (dlg_.GetSafeHwnd() != nullptr) dlg_.ShowLinkControls();
    }

private:
    CTavrineDlg& dlg_;
};

// The program's host: a close of the main dialog ends the waits of a running handler.
class TavrineLinkHost final : public CLinkUiHost {
public:
    explicit TavrineLinkHost(CTavrineDlg& dlg) : CLinkUiHost(&dlg), dlg_(dlg) {}
    bool QuitRequested() override { return CLinkUiHost::QuitRequested() || dlg_.CloseRequested(); }

private:
    CTavrineDlg& dlg_;
};

}  // namespace

// The host and the hooks get a reference to a dialog still under construction. They are installed
// in OnInitDialog, not here, so the link layer does not reach them before the window is set up.
// The protocol pointer, in contrast, is published at once.
CTavrineDlg::CTavrineDlg(CWnd* parent)
    : CDialog(IDD_TAVRINE_DIALOG, parent),
      m_pLinkHost(std::make_unique<TavrineLinkHost>(*this)),
      m_connectionHooks(std::make_unique<TavrineConnection>(*this)),
      m_pProtocol(MakeInstallerLibrary()) {
    g_pCmd2Protocol = m_pProtocol.get();
    // The lambda uses m_pProtocol at the time of the call and captures this, so it must not
    // outlive the dialog. RunRtcTimeDlg is the place that calls it.
    m_runRtcTimeDlg = [this](CWnd* parent) {
        CRtcTimeDlg dlg(*m_pProtocol, parent);
        dlg.DoModal();
    };
    m_hIcon = fw::FindIcon(IDI_TAVRINE_BIG);
    m_hSmallIcon = fw::FindIcon(IDI_TAVRINE_SMALL);
}

// ---- login level ---------------------------------------------------------------------------

int CheckLoginLevel() {
    // Returns 1 if the projector permits upgrades, else 0. The level is read, then a login is
    // tried with the stored pair or a prompted one, then the level is read again, because an
    // accepted login does not prove a sufficient level. For example, level 2 with nothing stored
    // prompts, and if the second reading is 4 the result is 1.
    InstallerLogin& login = g_installerLogin;
    CCmd2Protocol* lib = g_pCmd2Protocol;
    int level = 0;
    if (lib == nullptr || lib->QueryLoginLevel(level) != kCmd2Ok) {
        // With no protocol or no answer there is nothing to log in to, so the check fails without
        // a prompt.
        login.level = 16;
        return 0;
    }
    login.level = level;
    if (UpgradeLevel(level)) return 1;

    bool ask = login.stored != 1;
    if (!ask) {
        // The stored pair goes only to the projector it was entered for.
        uint8_t id[6] = {};
        // The order of the tests matters: the comparison runs after the ID was really read, so the
        // zeroed buffer is not taken for an ID. An unknown, unreadable or different ID leads to
        // the prompt.
        const bool same = login.projectorKnown && lib->GetProjectorId(id) == kCmd2Ok &&
                          std::memcmp(id, login.projectorId, sizeof id) == 0;
        // If the stored pair is refused, stored drops to 0 but ask stays false. This call then
        // ends with 0 and no prompt, and the next check asks the user.
        if (same)
            login.stored = LoginToProjector(g_pTavrineDlg, login.userId, login.password) ? 1 : 0;
        else
            ask = true;
    }
    if (ask) {
        fw::ShowMessageBox(nullptr, "Insufficient login level for performing upgrades -- Login required...",
                           "INFORMATION", MB_OK | MB_ICONINFORMATION);
        CProjectorLoginDlg dlg(IDD_TAVRINE_LOGIN, nullptr);
        // Cancel returns before login is changed, so an earlier pair and its projector ID remain
        // as they were.
        if (dlg.DoModal() != IDOK) return 0;
        std::string userId, password;
        const bool ok = dlg.GetResult(userId, password);
        login.userId = dlg.m_userId;
        login.password = dlg.m_password;
        login.stored = ok ? 1 : 0;
        // The ID is read after a successful login. If that read fails, this login still counts,
        // but projectorKnown is false and the next check that needs a login prompts again.
        login.projectorKnown = ok && lib->GetProjectorId(login.projectorId) == kCmd2Ok;
    }
    if (login.stored != 1) return 0;

    // The first reading was made before the login, so it cannot be used for the decision.
    if (lib->QueryLoginLevel(level) != kCmd2Ok) {
        login.level = 16;
        fw::ShowMessageBox(nullptr, "Could not verify login level !!", kErrorTitle, kErrorBox);
        return 0;
    }
    login.level = level;
    if (UpgradeLevel(level)) return 1;
    // The login worked but its level is too low. Clearing stored makes the next check ask for
    // another user instead of trying the same pair again.
    login.stored = 0;
    fw::ShowMessageBox(nullptr, "Insufficient login level for performing upgrades !!", kErrorTitle, kErrorBox);
    return 0;
}

// ---- serial ------------------------------------------------------------------------------

void CTavrineDlg::OnSerialPort() {
    // A click toggles the serial link. The old link type must be saved before CloseLink, since it
    // tells a disconnect from a switch: with Ethernet open, the same click closes it and goes on
    // to open the serial port.
    UpdateData(true);
    const int was = g_installerLink.linkType;
    CloseLink();
    if (was == LINK_SERIAL) {
        RefreshProjectorInfo();  // a click on the open serial port disconnects
        return;
    }
    if (m_stayInBoot != 0) {
        // 1 means the projector was held, a negative value that the port could not be opened, and
        // other values that holding failed. Both failures stop here without trying a normal
        // connection.
        const int held = StayInBoot();
        if (held != 1) {
            MessageBox(held < 0 ? kSerialBusy : "Stay In Boot-App failed !!", kErrorTitle, kErrorBox);
            g_installerLink.linkType = LINK_NONE;
            RefreshProjectorInfo();
            return;
        }
        MessageBox("Stay In Boot-App succeeded", "SUCCESS", MB_OK | MB_ICONINFORMATION);
        // The box is cleared after success so that the next click makes an ordinary connection.
        // This click continues and opens the link.
        m_stayInBoot = 0;
        UpdateData(false);
    }
    // The radio shows the serial choice while the port is being opened. RefreshProjectorInfo later
    // sets it from the real link type, so a failed attempt does not leave it selected.
    m_connection = 0;
    UpdateData(false);
    // These codes differ from those of OpenTcpLink: here -2 is a silent projector and -5 a failed
    // login, there -2 is a busy port and -3 a failed login.
    switch (OpenSerialLink(g_installerLink.comPort, kOpenSeconds)) {
    case -5: MessageBox(kLoginFailed, kErrorTitle, kErrorBox); break;
    case -2: MessageBox("Projector not responding !!", kErrorTitle, kErrorBox); break;
    case -1: MessageBox(kSerialBusy, kErrorTitle, kErrorBox); break;
    default: break;
    }
    RefreshProjectorInfo();
}

void CTavrineDlg::OnComPortChange() {
    // List indexes start at 0 and ports at 1, so index 2 gives port 3. Without a serial link the
    // number is just kept for the next connection.
    g_installerLink.comPort = m_comPortList.GetCurSel() + 1;
    if (g_installerLink.linkType != LINK_SERIAL) return;
    // The link is closed first because OnSerialPort takes a still-open serial link as a request to
    // disconnect and would not reopen on the new port.
    CloseLink();
    OnSerialPort();
}

void CTavrineDlg::OnBaudRateChange() {
    const int sel = m_baudRateList.GetCurSel();
    if (sel < 0) return;
    long rate = 0;
    // The rate comes from the entry's text, not from its index, and is stored before
    // NegotiateBaudRate runs.
    if (ParseLong(m_baudRateList.GetLBText(sel), rate)) g_installerLink.baudRate = static_cast<int>(rate);
    NegotiateBaudRate();
}

void CTavrineDlg::OnStayInBootApp() {
    UpdateData(true);
    // Ticking the box shows the instructions and sends nothing; OnSerialPort acts on the tick at
    // the next connection. Clearing it needs no message.
    if (m_stayInBoot == 0) return;
    MessageBox(
        "This feature is intended to allow recovery from some types of corrupted firmware.\r\n\r\n"
        "Turn projector power OFF,\r\nSelect the Serial-Port attached to the projector,\r\n"
        "Turn projector ON within 20 seconds.",
        "Stay In Boot-App Procedure", MB_OK | MB_ICONINFORMATION);
}

// ---- Ethernet ----------------------------------------------------------------------------

void CTavrineDlg::OnEthernetPort() {
    UpdateData(true);
    uint32_t address = 0;
    // GetAddress returns the number of filled fields, so fewer than four is an incomplete address.
    // This test precedes CloseLink: an open link survives the error, and the refresh puts its
    // radio button back.
    if (m_ipAddressCtrl.GetAddress(address) < 4) {
        AfxMessageBox("Please enter a valid IP-Address");
        m_connection = -1;
        UpdateData(false);
        RefreshProjectorInfo();
        return;
    }
    m_ipAddress = address;
    // As with the serial port, the type is saved before closing to tell a disconnect from a new
    // connection.
    const int was = g_installerLink.linkType;
    CloseLink();
    if (was == LINK_TCP) {
        RefreshProjectorInfo();  // a click on the open Ethernet port disconnects
        return;
    }
    m_connection = 1;
    UpdateData(false);
    g_installerLink.ipAddress = address;
    g_installerLink.tcpPort = kExternalPort;
    g_installerLink.portName = kExternalPortName;
    int result = OpenTcpLink(address, kExternalPort, kOpenSeconds, false);
    // A busy external port offers the OEM port as a second try, with 3 seconds instead of 5.
    // Cancel is the default button, so an unthinking Enter does not start it.
    if (result == -2) {
        const int answer = MessageBox(g_installerLink.portName +
                                          " is already in use !!\r\nSelect OK to attempt connection on OEM Ethernet "
                                          "Port\r\nor CANCEL to abort connection attempt.",
                                      std::string(), MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2);
        if (answer != IDOK) {
            RefreshProjectorInfo();
            return;
        }
        // Port number and name change together, so the messages below name the port that was tried
        // last.
        g_installerLink.tcpPort = kOemPort;
        g_installerLink.portName = kOemPortName;
        result = OpenTcpLink(address, kOemPort, kOemOpenSeconds, false);
    }
    const std::string& port = g_installerLink.portName;
    switch (result) {
    // The address is written to the settings here once a connection with it has succeeded.
    case 1: SaveSettings(); break;
    case -3: MessageBox(kLoginFailed, kErrorTitle, kErrorBox); break;
    case -2: MessageBox(port + " is already in use !!", kErrorTitle, kErrorBox); break;
    case -1: MessageBox("Could not open " + port + " !!", kErrorTitle, kErrorBox); break;
    default: break;
    }
    RefreshProjectorInfo();
}

void CTavrineDlg::OnHostNameKillFocus() {
    // UpdateData overwrites m_hostName, so the old value is copied first. Leaving the field
    // without a change then starts no lookup.
    const std::string before = m_hostName;
    if (!UpdateData(true)) return;
    if (m_hostName != before) ResolveHostName();
}

void CTavrineDlg::ResolveHostName() {
    // The name as typed is the member from here on, so that the focus leaving the edit does not
    // take it for a new one.
    m_hostName = m_hostNameEdit.GetWindowText();
    {
        // The projector search is tried first and the system's name resolution second. The block
        // ends the search object's life before the progress window opens. Discovery has to run
        // before FindProjector, which is skipped when nothing was found.
        CInstallerSelectProjectorDlg search(this);
        uint8_t found[4] = {};
        if (search.DiscoverProjectors() > 0 && search.FindProjector(m_hostName, found)) {
            m_ipAddressCtrl.SetAddress(found[0], found[1], found[2], found[3]);
            UpdateData(false);
            return;
        }
    }
    if (!UpdateData(true)) return;
    {
        CProgressIndicatorDlg progress(this);
        progress.SetRange(3);
        progress.SetText("Attempting to resolve Host-Name...");
        progress.SetPos(1);
        uint32_t address = 0;
        if (plat::ResolveIPv4(m_hostName, &address)) {
            // The first address field is in the top byte: 0xC0 there is printed as 192, followed
            // by the next three bytes in order.
            AddPlainLog("INFO:  " + StrPrintf("Found %s at %3d.%3d.%3d.%3d", m_hostName.c_str(),
                                              static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                                              static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)));
            m_ipAddressCtrl.SetAddress(address);
            // The name is saved before the member is cleared. The edit is written empty and then
            // with the name again, so control and member agree at the end and OnHostNameKillFocus
            // sees no change.
            const std::string name = m_hostName;
            m_hostName.clear();
            UpdateData(false);
            m_hostName = name;
            UpdateData(false);
        } else {
            MessageBox("Hostname not found (" + m_hostName + ")", kErrorTitle, kErrorBox);
        }
    }
    UpdateData(false);
}

void CTavrineDlg::OnProjectorSearch() {
    CInstallerSelectProjectorDlg dlg(this);
    // When discovery finds nothing, the list is not opened and the address and host name stay as
    // they are.
    if (dlg.DiscoverProjectors() <= 0 || dlg.DoModal() != IDOK) return;
    std::string name;
    uint8_t address[4] = {};
    if (dlg.GetSelectedProjector(name, address)) {
        m_ipAddressCtrl.SetAddress(address[0], address[1], address[2], address[3]);
        // Address and name are filled in, but no connection is made; that still takes a click on
        // the Ethernet button. Setting the member along with the edit keeps a later focus change
        // from starting a lookup.
        m_hostName = name;
        UpdateData(false);
    } else {
        MessageBox("No selection", "WARNING", MB_OK | MB_ICONWARNING);
    }
}

// ---- the projector info ------------------------------------------------------------------

void CTavrineDlg::ShowLinkControls() {
    // The controls follow the actual link, not the last click. During a TCP link the host name,
    // address and search are locked because they describe the connected projector. The boot option
    // is disabled on a serial link because it applies while such a link is being opened.
    const int type = g_installerLink.linkType;
    m_connection = type == LINK_SERIAL ? 0 : type == LINK_TCP ? 1 : -1;
    if (CWnd* boot = GetDlgItem(IDC_STAY_IN_BOOT_APP)) boot->EnableWindow(type != LINK_SERIAL);
    m_hostNameEdit.SetReadOnly(type == LINK_TCP);
    m_ipAddressCtrl.EnableWindow(type != LINK_TCP);
    if (CWnd* search = GetDlgItem(IDC_PROJECTOR_SEARCH)) search->EnableWindow(type != LINK_TCP);
    UpdateData(false);
}

void CTavrineDlg::RefreshProjectorInfo() {
    ShowLinkControls();
    if (g_installerLink.linkType == LINK_NONE || g_pCmd2Protocol == nullptr) {
        m_projectorInfo = "<No Connection Selected>";
        UpdateData(false);
        return;
    }
    CCmd2Protocol& lib = *g_pCmd2Protocol;
    uint8_t address[4] = {};
    int dhcp = 0;
    // Each query is a request followed by its reply, and the reply is read after a successful
    // send. On failure the field keeps its old content. A serial link is queried too, so the
    // address shown becomes the projector's own.
    if (lib.SendEthernetPortConfig(kEthernetItemCurrentIpAddress, 1) == kCmd2Ok &&
        lib.ReadEthernetCurrentIpAddressReply(address, dhcp) == kCmd2Ok)
        m_ipAddressCtrl.SetAddress(address[0], address[1], address[2], address[3]);
    std::string name;
    if (lib.SendEthernetPortConfig(kEthernetItemCurrentHostName, 1) == kCmd2Ok &&
        lib.ReadEthernetCurrentHostNameReply(name) == kCmd2Ok)
        m_hostName = name;

    std::string state, report;
    if (!m_pRelease) {
        // With no release chosen, a temporary object with an empty path reads the projector's
        // state. ReadFile is not called on it, so there is nothing to compare.
        CReleaseInstallation probe("");
        probe.ReadProjectorState();
        probe.FormatProjectorState(state);
        probe.FormatProjectorReport(report);
        m_projectorInfo = state + "\r\n\r\n" + "Release unknown (no data to compare)\r\n" + report;
    } else {
        // The state is read anew before formatting, since the release object outlives single
        // refreshes and the projector may have changed after an operation.
        m_pRelease->ReadProjectorState();
        m_pRelease->FormatProjectorState(state);
        std::string whole, cinema, formatter;
        m_pRelease->FormatWholeComparison(whole);
        m_pRelease->FormatCinemaComparison(cinema);
        m_pRelease->FormatFormatterComparison(formatter);
        m_pRelease->FormatProjectorReport(report);
        m_projectorInfo = state + "\r\n\r\n" + whole + "\r\n" + cinema + "\r\n" + formatter + "\r\n" + report;
    }
    UpdateData(false);
}
