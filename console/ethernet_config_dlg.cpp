/*
 * Shows the projector's stored network settings and writes back those that differ.
 * ReadConfiguration fills the controls and keeps each value in an AsRead member; ApplyChanges
 * compares the input with these copies, sends the differences and updates a copy after each
 * success. An all-zero IP address stands for DHCP both when reading and when writing. Host name,
 * gateway and DNS server are optional: one that cannot be read is marked unsupported, disabled and
 * left out of the write.
 */
#include "console/ethernet_config_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "resources/kinetra/admin_resources.h"

namespace {

constexpr int kHostNameMaxChars = 63;
// Offered by OnStaticAddress when the address field holds nothing usable.
constexpr uint8_t kDefaultStaticAddress[4] = {192, 168, 100, 2};
constexpr char kNotAvailable[] = "<Not Available>";
// The projector keeps its stored address until it restarts, and then the link to the old one
// is gone: the user decides first.
constexpr char kAskAddressChange[] =
    "The current connection to the projector uses its IP-Address.\r\n"
    "After the change the projector will no longer be reachable at that address.\r\n"
    "Change the IP-Address ??";

bool IsZero(const uint8_t a[4]) { return a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0; }
bool Same(const uint8_t a[4], const uint8_t b[4]) { return std::memcmp(a, b, 4) == 0; }
void SetControl(CIPAddressCtrl& c, const uint8_t a[4]) { c.SetAddress(a[0], a[1], a[2], a[3]); }
// Returns the number of fields filled in; fewer than 4 means an incomplete address.
int FieldsOf(const CIPAddressCtrl& c, uint8_t a[4]) { return c.GetAddress(a[0], a[1], a[2], a[3]); }

}  // namespace

BEGIN_MESSAGE_MAP(CProjectorEthernetConfigDlg, CDialog)
    ON_BN_CLICKED(IDC_ETH_DHCP, &CProjectorEthernetConfigDlg::OnDhcp)
    ON_BN_CLICKED(IDC_ETH_STATIC, &CProjectorEthernetConfigDlg::OnStaticAddress)
END_MESSAGE_MAP()

CProjectorEthernetConfigDlg::CProjectorEthernetConfigDlg(CWnd* parent)
    : CDialog(IDD_PROJECTOR_ETHERNET_CONFIG, parent) {}

CProjectorEthernetConfigDlg::~CProjectorEthernetConfigDlg() = default;

// The four address controls are only attached here. Their contents bypass UpdateData and go
// through SetControl and FieldsOf instead.
void CProjectorEthernetConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ETH_HOST_NAME, m_hostNameEdit);
    DDX_Control(pDX, IDC_ETH_IP_ADDRESS, m_address);
    DDX_Control(pDX, IDC_ETH_SUBNET_MASK, m_mask);
    DDX_Control(pDX, IDC_ETH_DEFAULT_GATEWAY, m_gateway);
    DDX_Control(pDX, IDC_ETH_DNS_SERVER, m_dns);
    DDX_Text(pDX, IDC_ETH_MAC_ADDRESS, m_macText);
    DDX_Text(pDX, IDC_ETH_HOST_NAME, m_hostName);
    if (m_hostNameSupported) DDV_MaxChars(pDX, m_hostName, kHostNameMaxChars);
    // The value is the index within the radio group, counted from the DHCP button: 0 DHCP, 1
    // static, -1 neither.
    DDX_Radio(pDX, IDC_ETH_DHCP, m_addressMode);
}

bool CProjectorEthernetConfigDlg::OnInitDialog() {
    // Must come first, as it attaches m_hostNameEdit and the address controls used below.
    CDialog::OnInitDialog();
    m_hostNameEdit.LimitText(kHostNameMaxChars);
    // Without the current values there is nothing to compare changes with, so the dialog closes as
    // cancelled.
    if (!ReadConfiguration()) {
        AfxMessageBox("ERROR:  Could not get current ethernet configuration information from projector !!");
        EndDialog(IDCANCEL);
    }
    return true;
}

// Gateway and DNS server need both the static mode and a projector that supports them; address and
// mask need just the mode.
void CProjectorEthernetConfigDlg::EnableAddressControls(bool enable) {
    m_address.EnableWindow(enable);
    m_mask.EnableWindow(enable);
    m_gateway.EnableWindow(enable && m_gatewaySupported);
    m_dns.EnableWindow(enable && m_dnsSupported);
}

// IP address, subnet mask and MAC address are required, and failing to read one gives false. The
// other three may fail singly and then count as unsupported.
bool CProjectorEthernetConfigDlg::ReadConfiguration() {
    m_addressMode = -1;
    GetDlgItem(IDC_ETH_DHCP)->EnableWindow(true);
    m_hostNameEdit.EnableWindow(true);
    m_hostNameSupported = m_gatewaySupported = m_dnsSupported = true;

    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return false;
    // All six go out before the first reply is read.
    const int items[] = {kEthernetItemIpAddress, kEthernetItemSubnetMask, kEthernetItemHostName,
                         kEthernetItemDefaultGateway, kEthernetItemDnsServer, kEthernetItemMacAddress};
    // The replies below are read in the order of this list, so a change to one order needs the
    // same change to the other.
    for (int item : items)
        if (lib->SendEthernetPortConfig(item, item == kEthernetItemIpAddress) != kCmd2Ok) return false;

    if (lib->ReadEthernetIpAddressReply(m_addressAsRead) != kCmd2Ok) return false;
    m_addressMode = IsZero(m_addressAsRead) ? 0 : 1;
    SetControl(m_address, m_addressAsRead);
    if (lib->ReadEthernetSubnetMaskReply(m_maskAsRead) != kCmd2Ok) return false;
    SetControl(m_mask, m_maskAsRead);

    CString name;
    if (lib->ReadEthernetHostNameReply(name) == kCmd2Ok) {
        m_hostNameAsRead = name;
        m_hostName = name;
    } else {
        m_hostNameSupported = false;
        m_hostNameEdit.EnableWindow(false);
        // The placeholder is only for display: ApplyChanges skips the host name while it is
        // unsupported.
        m_hostName = kNotAvailable;
    }
    if (lib->ReadEthernetDefaultGatewayReply(m_gatewayAsRead) != kCmd2Ok) {
        m_gatewaySupported = false;
        // Clears whatever the failed read may have left, so the disabled field shows 0.0.0.0.
        std::memset(m_gatewayAsRead, 0, 4);
    }
    SetControl(m_gateway, m_gatewayAsRead);
    if (lib->ReadEthernetDnsServerReply(m_dnsAsRead) != kCmd2Ok) {
        m_dnsSupported = false;
        std::memset(m_dnsAsRead, 0, 4);
    }
    SetControl(m_dns, m_dnsAsRead);

    uint8_t mac[6];
    if (lib->ReadEthernetMacAddressReply(mac) != kCmd2Ok) return false;
    // The text takes 17 characters and a terminating zero, for example 00-1A-2B-3C-4D-5E.
    char text[24];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    m_macText = text;

    EnableAddressControls(m_addressMode == 1);
    // Such a projector has a static address only.
    if (!m_hostNameSupported && !m_gatewaySupported && !m_dnsSupported)
        GetDlgItem(IDC_ETH_DHCP)->EnableWindow(false);
    // Brings the host name, MAC text and radio button to the screen; the address fields were
    // already set directly.
    UpdateData(false);
    return true;
}

// Disables the fields but keeps their contents, so going back to static finds them again. Nothing
// is sent before OK.
void CProjectorEthernetConfigDlg::OnDhcp() {
    m_address.EnableWindow(false);
    m_mask.EnableWindow(false);
    m_gateway.EnableWindow(false);
    m_dns.EnableWindow(false);
}

void CProjectorEthernetConfigDlg::OnStaticAddress() {
    m_address.EnableWindow(true);
    uint8_t a[4];
    if (FieldsOf(m_address, a) != 4 || IsZero(a)) SetControl(m_address, kDefaultStaticAddress);
    m_mask.EnableWindow(true);
    m_gateway.EnableWindow(m_gatewaySupported);
    m_dns.EnableWindow(m_dnsSupported);
}

void CProjectorEthernetConfigDlg::OnOK() {
    // False when the input fails its check, such as a host name above 63 characters; the dialog
    // then stays open and nothing is sent.
    if (!UpdateData(true)) return;
    // A refused or failed change leaves the dialog open with what the user typed.
    if (ApplyChanges()) CDialog::EndDialog(IDOK);
}

// Sends host name, IP address, subnet mask, gateway and DNS server in that order and stops at the
// first problem. Items taken before that stay changed in the projector, and m_anyApplied records
// it.
bool CProjectorEthernetConfigDlg::ApplyChanges() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return false;
    // What the projector took is the new "as read": a second OK does not send it again.
    auto applied = [&](uint8_t asRead[4], const uint8_t value[4]) {
        std::memcpy(asRead, value, 4);
        m_anyApplied = true;
    };

    // An unchanged name is not sent, nor is the placeholder of an unsupported one.
    if (m_hostNameSupported && m_hostName != m_hostNameAsRead) {
        if (lib->SetEthernetHostName(m_hostName) != kCmd2Ok) {
            AfxMessageBox("ERROR: Setting the Host Name !!");
            return false;
        }
        m_hostNameAsRead = m_hostName;
        m_anyApplied = true;
    }

    uint8_t address[4] = {};
    if (m_addressMode == 1) {
        if (FieldsOf(m_address, address) < 4) {
            AfxMessageBox("ALL four fields of the IP-Address must be filled in !!");
            return false;
        }
        if (IsZero(address)) {
            AfxMessageBox("Not a valid IP-Address setting !!");
            return false;
        }
    }
    if (!Same(address, m_addressAsRead)) {
        // The question comes only when the address really changes and the link itself runs over
        // TCP. Declining ends the whole write, so the items further down are not sent either.
        if (g_link.linkType == LINK_TCP &&
            MessageBox(kAskAddressChange, "Projector Ethernet Configuration",
                       MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
            return false;
        if (lib->SetEthernetIpAddress(address) != kCmd2Ok) {
            AfxMessageBox("ERROR: Setting the IP-Address !!");
            return false;
        }
        applied(m_addressAsRead, address);
    }

    // One row for each setting handled alike: asRead points into the dialog's own copy, which
    // applied() updates, and set is the protocol method that sends the value.
    struct Item {
        CIPAddressCtrl& control;
        uint8_t* asRead;
        bool supported;
        const char* incomplete;
        const char* failed;
        int (CCmd2Protocol::*set)(const uint8_t[4]);
    };
    const Item items[] = {
        {m_mask, m_maskAsRead, true, "ALL four fields of the Subnet Mask must be filled in !!",
         "ERROR: Setting the Subnet-Mask !!", &CCmd2Protocol::SetEthernetSubnetMask},
        {m_gateway, m_gatewayAsRead, m_gatewaySupported, "ALL four fields of the Default Gateway must be filled in !!",
         "ERROR: Setting the Default-Gateway !!", &CCmd2Protocol::SetEthernetDefaultGateway},
        {m_dns, m_dnsAsRead, m_dnsSupported, "ALL four fields of the DNS-Server must be filled in !!",
         "ERROR: Setting the DNS-Server !!", &CCmd2Protocol::SetEthernetDnsServer},
    };
    // Runs in DHCP mode too: each supported field must be complete, and is sent if it differs,
    // whether or not its control is enabled.
    for (const Item& item : items) {
        if (!item.supported) continue;
        uint8_t value[4];
        if (FieldsOf(item.control, value) < 4) {
            AfxMessageBox(item.incomplete);
            return false;
        }
        // Skips what the projector already has, including items taken by an earlier OK that failed
        // further down.
        if (Same(value, item.asRead)) continue;
        if ((lib->*item.set)(value) != kCmd2Ok) {
            AfxMessageBox(item.failed);
            return false;
        }
        applied(item.asRead, value);
    }
    return true;
}
