// The Reg/Batch page. Register access goes through the command library, which logs its own
// failures; the IIC messages the page builds and judges itself.
#include "console/reg_batch.h"

#include <cstdio>

#include "console/batch/batchfile_dlg.h"
#include "console/bridge_tests.h"
#include "console/sequence_sets_dlg.h"
#include "console/tcl/tcl_bridge.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/log_levels.h"

namespace {

// Both board numbers go as the first argument to GetFpgaRegister and SetFpgaRegister; the peek and
// poke handlers of the two boards differ in this number and in how they form the address.
constexpr int kInterfaceBoard = 3;
constexpr int kProcessorBoard = 0x13;
// Goes out as Cmd2 of both IIC messages, and IicExchange expects it back in the reply.
constexpr uint8_t kCmd2Iic = 0x14;
constexpr int kIicTimeoutMs = 4000;
// Compared with the low 16 bits of the main application's version only; the upper half plays no
// part.
constexpr uint32_t kLastSequenceSetBuild = 228;

RegBatchTclActions g_tclActions;

// The arguments go straight into a C variadic call, so they must match the conversions in the
// format, and a std::string has to be passed as c_str(). Text beyond 199 characters is cut off.
template <class... Args>
std::string Format(const char* format, Args... values) {
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The four texts of a failed IIC exchange, by the operation's name ("IIC-Write", "IIC-Read").
// The reply must be of `replyType` with Cmd2 0x14, its status 0, and hold `minimumLength`
// data bytes; 1, or 0 after the line.
int IicExchange(CProjMsg& msg, uint8_t replyType, const std::string& name, uint16_t minimumLength) {
    // The reply lands in the same message object, so from here on msg holds the answer and the
    // request is gone. The checks run from the outside in: exchange, message type, status, then
    // length.
    const int r = LinkTransact(&msg, kIicTimeoutMs);
    if (r == -1) {
        LinkLog(LOG_ERROR, "ERROR: Could not send " + name + " command !!");
    } else if (r != 1) {
        LinkLog(LOG_ERROR, "ERROR: Invalid (or no) response (" + name + ") !!");
    } else if (msg.m_type != replyType || msg.m_cmd2 != kCmd2Iic) {
        LinkLog(LOG_ERROR, "ERROR: Invalid response (" + name + ") !!");
    } else if (msg.m_cmd3 != 0) {
        // The name is joined into the format before Format sees it, leaving %d as the one
        // conversion. A name containing a percent sign would break that.
        LinkLog(LOG_ERROR, Format(("ERROR: " + name + " command failed (%d) !!").c_str(), msg.m_cmd3));
    } else if (msg.Length() < minimumLength) {
        // A write passes 0 and so needs no data in its reply; a read passes the length it needs
        // before it touches m_data.
        LinkLog(LOG_ERROR, "ERROR: Invalid response (" + name + ") !!");
    } else {
        return 1;
    }
    return 0;
}

}  // namespace

// Copies both pointers, so the caller's struct need not outlive the call. A later call replaces
// both at once, and a default-constructed struct takes the two actions away again.
void SetRegBatchTclActions(const RegBatchTclActions& actions) { g_tclActions = actions; }

BEGIN_MESSAGE_MAP(CRegBatch, CPropertyPage)
ON_BN_CLICKED(IDC_RB_IF_PEEK, &CRegBatch::OnInterfacePeek)
ON_BN_CLICKED(IDC_RB_IF_POKE, &CRegBatch::OnInterfacePoke)
ON_BN_CLICKED(IDC_RB_PROC_PEEK, &CRegBatch::OnProcessorPeek)
ON_BN_CLICKED(IDC_RB_PROC_POKE, &CRegBatch::OnProcessorPoke)
ON_CBN_SELCHANGE(IDC_RB_IIC_DEVICE_LENGTH, &CRegBatch::OnDeviceAddressLengthChange)
ON_BN_CLICKED(IDC_RB_IIC_WRITE, &CRegBatch::OnIicWrite)
ON_BN_CLICKED(IDC_RB_IIC_READ, &CRegBatch::OnIicRead)
ON_BN_CLICKED(IDC_RB_BATCH_FILE, &CRegBatch::OnBatchFile)
ON_BN_CLICKED(IDC_RB_SEQUENCE_SETS, &CRegBatch::OnSequenceSets)
ON_BN_CLICKED(IDC_RB_TCL_CONSOLE, &CRegBatch::OnStartTclConsole)
ON_BN_CLICKED(IDC_RB_TCL_SCRIPT, &CRegBatch::OnRunTclScript)
ON_BN_CLICKED(IDC_RB_CONNECT_AS_SERVER, &CRegBatch::OnConnectAsServer)
ON_BN_CLICKED(IDC_RB_SERVER_WAIT, &CRegBatch::OnServerWaitForMessage)
ON_BN_CLICKED(IDC_RB_SERVER_SEND, &CRegBatch::OnServerSendTestMessage)
ON_BN_CLICKED(IDC_RB_CONNECT_AS_CLIENT, &CRegBatch::OnCommandProjectorConnectAsClient)
ON_BN_CLICKED(IDC_RB_CLIENT_WAIT, &CRegBatch::OnClientWaitForMessage)
ON_BN_CLICKED(IDC_RB_CLIENT_SEND, &CRegBatch::OnClientSendTestMessage)
END_MESSAGE_MAP()

CRegBatch::CRegBatch() : CPropertyPage(IDD_REG_BATCH) {}

void CRegBatch::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RB_IF_REGISTER, m_interfaceRegister);
    DDX_Control(pDX, IDC_RB_IF_VALUE, m_interfaceValue);
    DDX_Control(pDX, IDC_RB_PROC_ADDRESS, m_processorAddress);
    DDX_Control(pDX, IDC_RB_PROC_VALUE, m_processorValue);
    DDX_Control(pDX, IDC_RB_IIC_BUS, m_iicBus);
    DDX_Control(pDX, IDC_RB_IIC_DEVICE, m_iicDevice);
    DDX_Control(pDX, IDC_RB_IIC_DATA, m_iicData);
    // Exchanged by hand because the member holds the selected index, which equals the byte count:
    // the entries are "0" to "4" in that order. With nothing selected GetCurSel gives -1, which
    // the users of the member treat as 0.
    if (auto* lengths = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RB_IIC_DEVICE_LENGTH)); lengths != nullptr) {
        if (pDX->m_bSaveAndValidate)
            m_deviceAddressLength = lengths->GetCurSel();
        else
            lengths->SetCurSel(m_deviceAddressLength);
    }
    // The ranged fields come after the length combo, so the selection is already stored if one of
    // them is refused. Handlers that test UpdateData(true) then stop before sending anything.
    DDX_TextRange(pDX, IDC_RB_IIC_COUNT, m_dataCount, 1, 16);
    DDX_TextRange(pDX, IDC_RB_SERVER_PORT, m_serverPort, 0, 65535);
    DDX_Check(pDX, IDC_RB_CONNECT_AS_SERVER, m_connectedAsServer);
    DDX_TextRange(pDX, IDC_RB_SERVER_CONNECTION, m_serverConnection, 0, 254);
    DDX_TextRange(pDX, IDC_RB_CLIENT_PORT, m_clientPort, 0, 65535);
    DDX_Check(pDX, IDC_RB_CONNECT_AS_CLIENT, m_projectorConnected);
    DDX_TextRange(pDX, IDC_RB_CLIENT_CONNECTION, m_clientConnection, 0, 65535);
}

// The base call comes first because it attaches the edit controls, and SetMask needs them
// attached. The combo is filled before UpdateData(false), since selecting index 0 needs an entry
// to select.
bool CRegBatch::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_interfaceRegister.SetMask("0x???", '?');
    m_interfaceValue.SetMask("0x????????", '?');
    m_processorAddress.SetMask("0x????", '?');
    m_processorValue.SetMask("0x????", '?');
    m_iicBus.SetMask("??", '?');
    m_iicDevice.SetMask("", '?');
    m_iicData.SetMask("??", '?');
    if (auto* lengths = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RB_IIC_DEVICE_LENGTH)); lengths != nullptr)
        for (const char* n : {"0", "1", "2", "3", "4"}) lengths->AddString(n);
    m_deviceAddressLength = 0;
    m_dataCount = 1;
    m_batchPath.clear();
    UpdateData(false);
    return true;
}

// Runs each time the page comes to the front, so the sequence-sets button follows the projector
// connected at that moment.
bool CRegBatch::OnSetActive() {
    uint32_t version = 0;
    // Without a protocol object, or when the query fails, the stored version and the button's
    // visibility stay as they were.
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->QueryArmMainAppVersion(version) == 0) {
        m_mainVersion = version;
        m_mainVersionRead = true;
        // A build of 228 still shows the button and 229 hides it.
        if (CWnd* button = GetDlgItem(IDC_RB_SEQUENCE_SETS); button != nullptr)
            button->ShowWindow((version & 0xFFFF) <= kLastSequenceSetBuild ? SW_SHOW : SW_HIDE);
    }
    // Taken from the link itself, so the check box shows the real link type even if it was changed
    // away from this page.
    m_connectedAsServer = g_link.linkType == LINK_BRIDGE;
    UpdateData(false);
    return CPropertyPage::OnSetActive();
}

// Turns a register number into a byte address, four bytes per register: 0x012 becomes 0x0048. The
// 14-bit mask keeps the product within 16 bits, at most 0xFFFC.
uint16_t CRegBatch::InterfaceAddress() const {
    return static_cast<uint16_t>((m_interfaceRegister.GetValue() & 0x3FFF) * 4);
}

// The number is kept as typed beside the computed address, so the log line can show both. A failed
// read leaves the value field unchanged.
void CRegBatch::OnInterfacePeek() {
    const uint32_t reg = m_interfaceRegister.GetValue();
    const uint16_t address = InterfaceAddress();
    uint32_t value = 0;
    if (g_pCmd2Protocol == nullptr || g_pCmd2Protocol->GetFpgaRegister(kInterfaceBoard, address, value) != kCmd2Ok)
        return;
    m_interfaceValue.SetValue(value, 8);
    LinkLog(LOG_PROGRAM_INFO,
            Format("Interface FPGA register 0x%04X (addr=0x%04X) current value is 0x%08X", reg, address, value));
}

// Sends the full 32-bit value, unlike the processor board's poke, which sends 16 bits.
void CRegBatch::OnInterfacePoke() {
    const uint32_t reg = m_interfaceRegister.GetValue();
    const uint16_t address = InterfaceAddress();
    const uint32_t value = m_interfaceValue.GetValue();
    if (g_pCmd2Protocol == nullptr || g_pCmd2Protocol->SetFpgaRegister(kInterfaceBoard, address, value) != kCmd2Ok)
        return;
    LinkLog(LOG_PROGRAM_INFO, Format("Interface FPGA register 0x%04X (addr=0x%04X) set to 0x%08X", reg, address, value));
}

// The typed number is already a byte address and is not scaled, unlike the interface board's.
// Registers here are 16 bits wide, so 0x0102 passes and 0x0103 brings up the box. The output is
// assigned in both cases; callers use it only after true.
bool CRegBatch::ProcessorAddress(uint16_t& address) {
    address = static_cast<uint16_t>(m_processorAddress.GetValue());
    if ((address & 1) == 0) return true;
    AfxMessageBox("Address must be a multiple of 2 !!");
    return false;
}

void CRegBatch::OnProcessorPeek() {
    uint16_t address = 0;
    uint32_t value = 0;
    // The address check stands first, so an odd address is reported even when there is no protocol
    // object to send with.
    if (!ProcessorAddress(address) || g_pCmd2Protocol == nullptr ||
        g_pCmd2Protocol->GetFpgaRegister(kProcessorBoard, address, value) != kCmd2Ok)
        return;
    m_processorValue.SetValue(value & 0xFFFF, 4);
    LinkLog(LOG_PROGRAM_INFO, Format("Processor FPGA register address 0x%04X current value is 0x%04X", address,
                                     value & 0xFFFF));
}

void CRegBatch::OnProcessorPoke() {
    uint16_t address = 0;
    if (!ProcessorAddress(address)) return;
    // Cut to 16 bits before both the write and the log, so the log shows exactly what was sent.
    const uint32_t value = m_processorValue.GetValue() & 0xFFFF;
    if (g_pCmd2Protocol == nullptr || g_pCmd2Protocol->SetFpgaRegister(kProcessorBoard, address, value) != kCmd2Ok)
        return;
    LinkLog(LOG_PROGRAM_INFO, Format("Processor FPGA register address 0x%04X set to 0x%04X", address, value));
}

// Gives the device address field two hex digits per address byte, so a length of 3 makes a
// six-digit field, then fills it with zeros. An address typed earlier is lost on every change of
// length.
void CRegBatch::OnDeviceAddressLengthChange() {
    UpdateData(true);
    const int n = m_deviceAddressLength < 0 ? 0 : m_deviceAddressLength;
    std::string mask;
    for (int i = 0; i < n; ++i) mask += "??";
    m_iicDevice.SetMask(mask, '?');
    if (n > 0) m_iicDevice.SetValue(0, 2 * n);
}

// Takes the highest wanted byte first: for length 2 and 0x1234 the shifts are 8 and 0, giving
// 0x12, 0x34. Length 0 writes nothing. The combo's last entry is 4, which just fills the caller's
// array and keeps the largest shift at 24.
int CRegBatch::DeviceAddressBytes(uint8_t out[4]) const {
    const int n = m_deviceAddressLength < 0 ? 0 : m_deviceAddressLength;
    const uint32_t device = m_iicDevice.GetValue();
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(device >> (8 * (n - 1 - i)));
    return n;
}

// Data is the bus address, the device address bytes, then the value. With bus 0xA0, a two-byte
// address 0x1234 and value 0x56 it is A0 12 34 56, length 4, which is n + 2.
void CRegBatch::OnIicWrite() {
    if (!UpdateData(true)) return;
    uint8_t device[4] = {};
    const int n = DeviceAddressBytes(device);
    // Bit 0 of an IIC address byte is the read/write flag. It is cleared here and in the read,
    // since the message type already tells the direction: 0xA1 goes out as 0xA0.
    const uint8_t bus = static_cast<uint8_t>(m_iicBus.GetValue() & 0xFE);
    const uint8_t value = static_cast<uint8_t>(m_iicData.GetValue());
    CProjMsg msg;
    msg.m_type = MSG_TYPE_SET;
    msg.m_cmd2 = kCmd2Iic;
    msg.m_cmd3 = 0;
    msg.m_data[0] = bus;
    for (int i = 0; i < n; ++i) msg.m_data[1 + i] = device[i];
    msg.m_data[1 + n] = value;
    msg.SetLength(static_cast<uint16_t>(n + 2));
    if (!IicExchange(msg, MSG_TYPE_SET_REPLY, "IIC-Write", 0)) return;
    LinkLog(LOG_PROGRAM_INFO, Format("IIC Write to SlaveAddr 0x%02X, address 0x%02X -- value = 0x%02X", bus,
                                     m_iicDevice.GetValue(), value));
}

// Unlike the write, this request states the address length and the byte count ahead of the address
// bytes, which therefore start at index 3. With bus 0xA0, a one-byte address 0x50 and count 1 it
// is A0 01 01 50, length 4.
void CRegBatch::OnIicRead() {
    if (!UpdateData(true)) return;
    uint8_t device[4] = {};
    const int n = DeviceAddressBytes(device);
    const uint8_t bus = static_cast<uint8_t>(m_iicBus.GetValue() & 0xFE);
    CProjMsg msg;
    msg.m_type = MSG_TYPE_QUERY;
    msg.m_cmd2 = kCmd2Iic;
    msg.m_cmd3 = 0;
    msg.m_data[0] = bus;
    msg.m_data[1] = static_cast<uint8_t>(n);
    msg.m_data[2] = static_cast<uint8_t>(m_dataCount);
    for (int i = 0; i < n; ++i) msg.m_data[3 + i] = device[i];
    msg.SetLength(static_cast<uint16_t>(n + 3));
    // The value is data byte 2: a shorter reply holds none.
    if (!IicExchange(msg, MSG_TYPE_QUERY_REPLY, "IIC-Read", 3)) return;
    const uint8_t value = msg.m_data[2];
    m_iicData.SetValue(value, 2);
    UpdateData(false);
    LinkLog(LOG_PROGRAM_INFO, Format("IIC Read from SlaveAddr 0x%02X, address 0x%02X -- value = 0x%02X", bus,
                                     m_iicDevice.GetValue(), value));
}

void CRegBatch::OnStartTclConsole() {
    if (g_tclActions.startConsole != nullptr)
        g_tclActions.startConsole();
    else
        AfxMessageBox(kTclNotAvailable);
}

void CRegBatch::OnRunTclScript() {
    // Tested before UpdateData, so the page's members are left alone when there is no script
    // action to run.
    if (g_tclActions.runScript == nullptr) {
        AfxMessageBox(kTclNotAvailable);
        return;
    }
    UpdateData(true);
    g_tclActions.runScript(this);
}

void CRegBatch::OnBatchFile() {
    UpdateData(false);
    OpenBatchfileDialog(this, m_batchPath);
}

void CRegBatch::OnSequenceSets() {
    CSequenceSetsDlg dlg(this);
    dlg.DoModal();
}

// UpdateData(true) first stores the tick as clicked; the call's result then replaces it and is
// written back, so the box ends up showing the outcome and not the click.
void CRegBatch::OnConnectAsServer() {
    if (!UpdateData(true)) return;
    m_connectedAsServer = BridgeConnectAsServer(static_cast<uint16_t>(m_serverPort)) ? 1 : 0;
    UpdateData(false);
}

// Uses the flag stored by the last connect or page activation; no field is read, so a bad entry
// elsewhere on the page cannot block the wait.
void CRegBatch::OnServerWaitForMessage() { BridgeServerWaitForMessage(this, m_connectedAsServer != 0); }

// Reads the page first because the connection number is typed by the user.
void CRegBatch::OnServerSendTestMessage() {
    if (!UpdateData(true)) return;
    BridgeServerSendTestMessage(m_connectedAsServer != 0, m_serverConnection);
}

void CRegBatch::OnCommandProjectorConnectAsClient() {
    // The wanted state is read straight from the button and kept in a local, because
    // m_projectorConnected is overwritten with the result below. Ticked asks for a connection,
    // unticked for its end.
    const bool connect = IsDlgButtonChecked(IDC_RB_CONNECT_AS_CLIENT) == BST_CHECKED;
    if (!UpdateData(true)) return;
    auto* server = dynamic_cast<CIPAddressCtrl*>(GetDlgItem(IDC_RB_CLIENT_SERVER_IP));
    if (server == nullptr) return;
    m_projectorConnected =
        BridgeCommandProjectorConnectAsClient(connect, *server, static_cast<uint16_t>(m_clientPort), m_clientConnection)
            ? 1
            : 0;
    // Writes the result back to the check box, so a connection that was not made loses its tick.
    UpdateData(false);
}

// Like the server's wait, relies on the stored flag alone and reads no field.
void CRegBatch::OnClientWaitForMessage() { BridgeClientWaitForMessage(m_projectorConnected != 0); }

// The exchange also refreshes m_projectorConnected from its check box, which the connect handler
// has left at the last result.
void CRegBatch::OnClientSendTestMessage() {
    if (!UpdateData(true)) return;
    BridgeClientSendTestMessage(m_projectorConnected != 0, m_clientConnection);
}
