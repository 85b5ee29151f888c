// The Sys-Status page. Its three reads build their own queries and send them with
// LinkTransact; the texts come from display/sys_status_text.h.
#include "display/sys_status.h"

#include <optional>

#include "display/sys_status_text.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"
#include "platform/file_io.h"
#include "platform/format.h"

namespace {

constexpr int kQueryTimeoutMs = 4000;
constexpr uint8_t kStatusBlock = 0x01;     // Cmd3 of the status block
constexpr uint8_t kExtendedStatus = 0xFF;  // Cmd3 of the extended status
constexpr char kStatusName[] = "CMD2_SYSTEM_STATUS";
constexpr char kGpiName[] = "CMD2_OPTO_ISOLATED_GPI_CONFIG";
constexpr char kAdName[] = "CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS";
constexpr char kStatusErrorText[] = "An error occurred while retrieving status information !!";
// The SMPTE test: one status read, a minute, another.
constexpr int kSmpteTestSeconds = 60;
constexpr int kSmpteTestStepMs = 1000;
// The display-log dialog's log types.
constexpr int kSystemLog = 16;
constexpr int kSmpteErrorLog = 32;
constexpr int kSecurityLog = 18;

enum class Reply { Ok, NotSent, NoReply, Invalid };

void LogInvalid(const char* name) { LinkLog(LOG_ERROR, StrPrintf("ERROR: Invalid response for %s !!", name)); }

// A query of type 4 without data; only a type-5 reply with the same command and Cmd3 is taken.
// Failures are logged.
Reply Query(CProjMsg& msg, uint8_t cmd2, uint8_t cmd3, const char* name) {
    msg.m_type = MSG_TYPE_QUERY;
    msg.m_cmd2 = cmd2;
    msg.m_cmd3 = cmd3;
    msg.SetLength(0);
    const int result = LinkTransact(&msg, kQueryTimeoutMs);
    if (result == -1) {
        LinkLog(LOG_ERROR, StrPrintf("ERROR: Could not send %s command !!", name));
        return Reply::NotSent;
    }
    if (result != 1) {
        LinkLog(LOG_ERROR, StrPrintf("ERROR: Invalid (or no) response for %s !!", name));
        return Reply::NoReply;
    }
    if (msg.m_type != MSG_TYPE_QUERY_REPLY || msg.m_cmd2 != cmd2 || msg.m_cmd3 != cmd3) {
        LogInvalid(name);
        return Reply::Invalid;
    }
    return Reply::Ok;
}

// The status text of a failed status or extended-status request.
const char* RequestFailedLine(Reply reply, bool extended) {
    switch (reply) {
    case Reply::NotSent: return extended ? "ERROR Sending Extended-Status request\r\n" : "ERROR Sending Status request\r\n";
    case Reply::NoReply:
        return extended ? "ERROR: Invalid (or no) response to Extended-Status request\r\n"
                        : "ERROR: Invalid (or no) response to Status request\r\n";
    default:
        return extended ? "ERROR: Invalid response to Extended-Status request\r\n"
                        : "ERROR: Invalid response to Status request\r\n";
    }
}

bool IsDigitKey(unsigned key, int& digit) {
    if (key >= '0' && key <= '9') digit = static_cast<int>(key - '0');
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) digit = static_cast<int>(key - VK_NUMPAD0);
    else return false;
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSysStatus, CPropertyPage)
ON_BN_CLICKED(IDC_SS_UPDATE_PAGE, &CSysStatus::OnUpdatePage)
ON_BN_CLICKED(IDC_SS_UPDATE_STATUS, &CSysStatus::OnUpdateStatus)
ON_BN_CLICKED(IDC_SS_CLEAR_SMPTE, &CSysStatus::OnClearSmpteErrorCounts)
ON_BN_CLICKED(IDC_SS_SYSTEM_LOG, &CSysStatus::OnDisplaySystemLog)
ON_BN_CLICKED(IDC_SS_SMPTE_LOG, &CSysStatus::OnSmpteErrorLog)
ON_BN_CLICKED(IDC_SS_SECURITY_LOG, &CSysStatus::OnDisplaySecurityLog)
END_MESSAGE_MAP()

CSysStatus::CSysStatus() : CPropertyPage(IDD_SYS_STATUS) {}

void CSysStatus::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SS_EXTENDED_STATUS, m_extendedStatusEdit);
    DDX_Text(pDX, IDC_SS_STATUS, m_statusText);
    DDX_Text(pDX, IDC_SS_EXTENDED_STATUS, m_extendedStatusText);
    DDX_Text(pDX, IDC_SS_AD_VALUES, m_adValuesText);
    DDX_Text(pDX, IDC_SS_TEMPERATURE, m_temperatureText);
    DDX_Text(pDX, IDC_SS_SMPTE_COUNTS, m_smpteText);
    DDX_Text(pDX, IDC_SS_GPI_VALUES, m_gpiValuesText);
}

void CSysStatus::RefreshKeepScroll() {
    const int first = m_extendedStatusEdit.GetFirstVisibleLine();
    UpdateData(false);
    m_extendedStatusEdit.LineScroll(first - m_extendedStatusEdit.GetFirstVisibleLine());
}

void CSysStatus::ClearStatusTexts() {
    m_temperatureText.clear();
    m_smpteText.clear();
    m_statusText.clear();
    RefreshKeepScroll();
}

// ---- the three reads ------------------------------------------------------------------------

int CSysStatus::ReadAdValues() {
    CProjMsg msg;
    Reply reply = Query(msg, CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS, 0, kAdName);
    // Readings the reply does not hold are not shown as made-up values.
    if (reply == Reply::Ok && msg.ClampedLength() < static_cast<int>(sysstatus::kAdLength)) {
        LogInvalid(kAdName);
        reply = Reply::Invalid;
    }
    m_adValuesText = reply == Reply::Ok ? sysstatus::AdValuesText(msg.m_data) : std::string();
    RefreshKeepScroll();
    return reply == Reply::Ok ? 1 : 0;
}

int CSysStatus::ReadGpiValues() {
    CProjMsg msg;
    Reply reply = Query(msg, CMD2_OPTO_ISOLATED_GPI_CONFIG, 0, kGpiName);
    if (reply == Reply::Ok && msg.Length() == 0) {
        LogInvalid(kGpiName);
        reply = Reply::Invalid;
    }
    m_gpiValuesText = reply == Reply::Ok ? sysstatus::GpiValuesText(msg.m_data[0]) : std::string("N/A");
    RefreshKeepScroll();
    return reply == Reply::Ok ? 1 : 0;
}

int CSysStatus::StatusRequestFailed(const char* line) {
    m_smpteTotalsRead = false;
    ClearStatusTexts();
    m_statusText = line;
    RefreshKeepScroll();
    return 0;
}

int CSysStatus::ReadSystemStatus() {
    CProjMsg msg;
    const Reply status = Query(msg, CMD2_SYSTEM_STATUS, kStatusBlock, kStatusName);
    if (status != Reply::Ok) return StatusRequestFailed(RequestFailedLine(status, false));
    const size_t length = static_cast<size_t>(msg.ClampedLength());
    m_statusText = sysstatus::StatusLines(msg.m_data, length);
    m_temperatureText = sysstatus::TemperatureText(msg.m_data, length);
    m_smpteText = sysstatus::SmpteText(msg.m_data, length);
    m_smpteTotalsRead = sysstatus::SmpteTotals(msg.m_data, length, m_smpteATotal, m_smpteBTotal);
    RefreshKeepScroll();

    const Reply extended = Query(msg, CMD2_SYSTEM_STATUS, kExtendedStatus, kStatusName);
    if (extended != Reply::Ok) {
        // The status just decoded stays; the line says what is missing, and the extended
        // status shows what it showed before.
        m_statusText += RequestFailedLine(extended, true);
        RefreshKeepScroll();
        return 0;
    }
    m_extendedStatusText = sysstatus::ExtendedStatusRows(msg.m_data, static_cast<size_t>(msg.ClampedLength()));
    RefreshKeepScroll();
    return 1;
}

void CSysStatus::ReadAll() {
    ReadAdValues();
    ReadGpiValues();
    if (ReadSystemStatus() == 0) AfxMessageBox(kStatusErrorText);
}

// ---- activation, buttons --------------------------------------------------------------------

bool CSysStatus::OnSetActive() {
    ReadAll();
    const int first = m_extendedStatusEdit.GetFirstVisibleLine();
    const bool active = CPropertyPage::OnSetActive();
    m_extendedStatusEdit.LineScroll(first - m_extendedStatusEdit.GetFirstVisibleLine());
    m_hiddenKeyState = 0;
    return active;
}

void CSysStatus::OnUpdatePage() { ReadAll(); }

void CSysStatus::OnUpdateStatus() {
    if (ReadSystemStatus() == 0) AfxMessageBox(kStatusErrorText);
}

void CSysStatus::OnClearSmpteErrorCounts() {
    if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->SetClearSmpteErrorCounts();
    ReadSystemStatus();
}

void CSysStatus::ShowDisplayLog(int logType) {
    (void)logType;
    AfxMessageBox("The Display Log dialog is not built yet.");
}

void CSysStatus::OnDisplaySystemLog() { ShowDisplayLog(kSystemLog); }
void CSysStatus::OnSmpteErrorLog() { ShowDisplayLog(kSmpteErrorLog); }
void CSysStatus::OnDisplaySecurityLog() { ShowDisplayLog(kSecurityLog); }

// ---- the hidden keys ------------------------------------------------------------------------

bool CSysStatus::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN) return CPropertyPage::PreTranslateMessage(pMsg);
    const unsigned key = pMsg->wParam;
    const bool inExtended = pMsg->hwnd != nullptr && pMsg->hwnd == m_extendedStatusEdit.GetSafeHwnd();
    int digit = 0;
    if (key == VK_F5) {
        if (inExtended) {
            if (m_hiddenKeyState == 5) {
                m_hiddenKeyState = 0;
                SaveExtendedStatus();
            } else {
                m_hiddenKeyState = 5;
            }
        }
    } else if (key == VK_F6 && inExtended) {
        m_hiddenKeyState = 6;
    } else if (key == VK_F8) {
        RunSmpteTest();
        return true;
    } else if (IsDigitKey(key, digit) && (m_hiddenKeyState == 5 || m_hiddenKeyState == 6)) {
        m_hiddenKeyState = 0;
        ShowSpecialStatus(digit);
        return true;
    } else {
        m_hiddenKeyState = 0;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CSysStatus::SaveExtendedStatus() {
    CFileDialog dlg(false, std::string(), std::string(),
                    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR, std::string(), this);
    dlg.SetTitle("Enter filename to save extended status to...");
    if (dlg.DoModal() != IDOK) return;
    // Written beside the chosen file and put in its place only when complete.
    plat::AtomicFile file;
    if (!file.Open(dlg.GetPathName())) {
        AfxMessageBox("Output File could not be opened !!");
        return;
    }
    if (!file.Write(m_extendedStatusText) || !file.Commit()) {
        file.Discard();
        AfxMessageBox("Output File could not be written !!");
    }
}

void CSysStatus::ShowSpecialStatus(int digit) {
    (void)digit;
    AfxMessageBox("The Special Status dialog is not built yet.");
}

void CSysStatus::RunSmpteTest() {
    std::optional<CProgressIndicatorDlg> progress;
    progress.emplace(this);
    progress->SetRange(kSmpteTestSeconds);
    progress->SetText("SMPTE test in progress (1 minute)...");
    progress->SetPos(0);
    // A read without the counters ends the test as a failed read does: there is nothing to count.
    auto aborted = [&] {
        if (ReadSystemStatus() != 0 && m_smpteTotalsRead) return false;
        progress.reset();
        MessageBox(std::string(kStatusErrorText) + "\r\nTest aborted.", "ERROR", MB_OK | MB_ICONSTOP);
        return true;
    };
    if (aborted()) return;
    const uint32_t startA = m_smpteATotal;
    const uint32_t startB = m_smpteBTotal;
    for (int i = 0; i < kSmpteTestSeconds; ++i) {
        progress->SetPos(i);
        LinkClock().Sleep(kSmpteTestStepMs);
    }
    progress->SetPos(kSmpteTestSeconds);
    if (aborted()) return;
    progress.reset();
    MessageBox(StrPrintf("SMPTE-A Errors = %u\r\nSMPTE-B Errors = %u\r\n", m_smpteATotal - startA, m_smpteBTotal - startB),
               "SMPTE Test", MB_OK | MB_ICONINFORMATION);
}
