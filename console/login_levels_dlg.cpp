/*
 * Exchanges single command messages with the projector to read and change the default login level
 * of five ports, and to add one line to its System Log. The level dialog fills one message, lets
 * LinkTransact put the reply in its place and checks that reply before using it; one failed port
 * ends the read. After an accepted change the levels are read again, so the fields show what the
 * projector reports and not what was typed. The log entry goes through the shared command library
 * instead, after its dialog has closed.
 */
#include "console/login_levels_dlg.h"

#include "link/cmd2_codes.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/format.h"
#include "resources/kinetra/admin_resources.h"

namespace {

constexpr int kPortSecurityTimeoutMs = 4000;
constexpr char kErrorTitle[] = "ERROR";
constexpr char kCouldNotSend[] = "Could not send CMD2_PORT_SECURITY command !!";
constexpr char kNoResponse[] = "Invalid (or no) response (CMD2_PORT_SECURITY) !!";
constexpr char kInvalidResponse[] = "Invalid response (CMD2_PORT_SECURITY) !!";
constexpr char kEntryNotWritten[] = "The entry was not written into the System Log !!";

void ErrorBox(CWnd& owner, const std::string& text) { owner.MessageBox(text, kErrorTitle, MB_OK | MB_ICONSTOP); }

// The port number travels in m_cmd3 and the length starts at zero, so a query carries no data; a
// set adds its level byte afterwards.
void BuildPortSecurity(CProjMsg& msg, uint8_t type, int port) {
    msg.m_type = type;
    msg.m_cmd2 = CMD2_PORT_SECURITY;
    msg.m_cmd3 = static_cast<uint8_t>(port);
    msg.SetLength(0);
}

}  // namespace

// ---- CDefaultLoginLevelsDlg ----

BEGIN_MESSAGE_MAP(CDefaultLoginLevelsDlg, CDialog)
    ON_BN_CLICKED(IDC_LEVELS_SET_NEW_LEVEL, &CDefaultLoginLevelsDlg::OnSetNewLevel)
END_MESSAGE_MAP()

CDefaultLoginLevelsDlg::CDefaultLoginLevelsDlg(CWnd* parent) : CDialog(IDD_DEFAULT_LOGIN_LEVELS, parent) {}

CDefaultLoginLevelsDlg::~CDefaultLoginLevelsDlg() = default;

void CDefaultLoginLevelsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The five level fields need consecutive control numbers in port order: port 4 is shown in
    // IDC_LEVELS_FIRST_CURRENT + 4.
    for (int p = 0; p < kPorts; ++p) DDX_Text(pDX, IDC_LEVELS_FIRST_CURRENT + p, m_levels[p]);
    DDX_Radio(pDX, IDC_LEVELS_FIRST_PORT, m_port);
    DDX_TextUnsigned(pDX, IDC_LEVELS_NEW_LEVEL, m_newLevel);
}

bool CDefaultLoginLevelsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_port = -1;
    m_newLevel = 0;
    for (std::string& level : m_levels) level.clear();
    UpdateData(false);
    ReadLevels();
    return true;
}

bool CDefaultLoginLevelsDlg::ReadLevels() {
    // Old values go first, so a read that fails at port 2 leaves ports 0 and 1 filled, port 2
    // marked and ports 3 and 4 blank.
    for (std::string& level : m_levels) level.clear();
    UpdateData(false);
    for (int p = 0; p < kPorts; ++p) {
        CProjMsg msg;
        BuildPortSecurity(msg, MSG_TYPE_QUERY, p);
        // A return of 1 means msg now holds the reply. The checks below also compare the echoed
        // port, and refuse an empty reply before its first data byte is read.
        const int got = LinkTransact(&msg, kPortSecurityTimeoutMs);
        const char* error = nullptr;
        if (got == -1)
            error = kCouldNotSend;
        else if (got != 1)
            error = kNoResponse;
        else if (msg.m_type != MSG_TYPE_QUERY_REPLY || msg.m_cmd2 != CMD2_PORT_SECURITY || msg.m_cmd3 != p ||
                 msg.Length() == 0)
            error = kInvalidResponse;
        if (error != nullptr) {
            m_levels[p] = "<ERR>";
            UpdateData(false);
            ErrorBox(*this, error);
            return false;
        }
        m_levels[p] = StrPrintf("%d", msg.DataByte(0));
    }
    UpdateData(false);
    return true;
}

void CDefaultLoginLevelsDlg::OnSetNewLevel() {
    if (!UpdateData(true)) return;
    // Without a choice m_port is -1, which the cast in BuildPortSecurity would turn into port 255.
    if (m_port < 0) {
        ErrorBox(*this, "Select a port first !!");
        return;
    }
    if (MessageBox("Are you sure you want to change the default security-level for the selected port ??", "",
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    CProjMsg msg;
    BuildPortSecurity(msg, MSG_TYPE_SET, m_port);
    // The level is sent as one byte, so just the low eight bits count: 300 would go out as 44.
    const uint8_t level = static_cast<uint8_t>(m_newLevel & 0xFF);
    msg.SetData(&level, 1);
    const int got = LinkTransact(&msg, kPortSecurityTimeoutMs);
    if (got == -1) return ErrorBox(*this, kCouldNotSend);
    if (got != 1) return ErrorBox(*this, kNoResponse);
    if (msg.m_type != MSG_TYPE_SET_REPLY || msg.m_cmd2 != CMD2_PORT_SECURITY) return ErrorBox(*this, kInvalidResponse);
    // In a set reply m_cmd3 holds the status and no longer the port; zero means the change was
    // accepted.
    if (msg.m_cmd3 != 0) {
        const std::string text = StrPrintf("Command failed (%d) (CMD2_PORT_SECURITY) !!", msg.m_cmd3);
        LinkLog(LOG_ERROR, text);
        ErrorBox(*this, text);
        return;
    }
    ReadLevels();
}

// ---- CInsertSystemLog ----

BEGIN_MESSAGE_MAP(CInsertSystemLog, CDialog)
    ON_BN_CLICKED(IDOK, &CInsertSystemLog::OnOK)
END_MESSAGE_MAP()

CInsertSystemLog::CInsertSystemLog(CWnd* parent) : CDialog(IDD_INSERT_SYSTEM_LOG, parent) {}

CInsertSystemLog::~CInsertSystemLog() = default;

void CInsertSystemLog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYSTEM_LOG_ENTRY, m_entryEdit);
    DDX_Text(pDX, IDC_SYSTEM_LOG_ENTRY, m_entry);
    DDV_MaxChars(pDX, m_entry, kEntryMaxChars);
}

bool CInsertSystemLog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_entryEdit.LimitText(kEntryMaxChars);
    m_entryEdit.SetFocus();
    return false;  // the focus has been set
}

void CInsertSystemLog::OnOK() {
    if (!UpdateData(true)) return;
    // The entry is already in m_entry, so the dialog can close before the send; a failure box
    // therefore belongs to the parent window.
    CDialog::OnOK();
    if (g_pCmd2Protocol == nullptr || g_pCmd2Protocol->SetLogFilesEntry(m_entry) != kCmd2Ok) {
        // The library has told of a failed send with its own box; a missing or wrong reply
        // it only logs, and the user must not take the entry as written.
        fw::ShowMessageBox(m_pParentWnd, kEntryNotWritten, kErrorTitle, MB_OK | MB_ICONSTOP);
    }
}
