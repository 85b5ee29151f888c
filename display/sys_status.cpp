// The Sys-Status page. Its three reads are queries of its own, sent and judged by the command
// library; the texts come from display/sys_status_text.h.
#include "display/sys_status.h"

#include <optional>

#include "display/display_log_dlg.h"
#include "display/service_status_dlg.h"
#include "display/sys_status_text.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"
#include "platform/format.h"

namespace {

constexpr uint8_t kStatusBlock = 0x01;     // Cmd3 of the status block
constexpr uint8_t kExtendedStatus = 0xFF;  // Cmd3 of the extended status
constexpr char kStatusErrorText[] = "An error occurred while retrieving status information !!";
// The SMPTE test: one status read, a minute, another.
constexpr int kSmpteTestSeconds = 60;
// Sixty sleeps of this length make up the minute named in the progress text; the two status reads
// come on top of it.
constexpr int kSmpteTestStepMs = 1000;
// The display-log dialog's log types.
constexpr int kSystemLog = 16;
constexpr int kSmpteErrorLog = 32;
constexpr int kSecurityLog = 18;

// The page's three queries, with its own texts' wording. A send failure has a result of its
// own: the status text tells it from a missing reply.
constexpr int kNotSent = -10;
// kNotSent has to differ from the library's own results, because RequestFailedLine tells the
// failures apart by these values alone.
constexpr Cmd2Results kReadResults{kNotSent, kCmd2NoReply, kCmd2InvalidReply, kCmd2Failed};
constexpr Cmd2Op kSystemStatusQuery{.name = "CMD2_SYSTEM_STATUS", .cmd2 = CMD2_SYSTEM_STATUS,
                                    .wording = Cmd2Wording::F, .results = kReadResults};
// Readings a reply does not hold are not shown as made-up values: a shorter reply is invalid.
constexpr Cmd2Op kGpiQuery{.name = "CMD2_OPTO_ISOLATED_GPI_CONFIG", .cmd2 = CMD2_OPTO_ISOLATED_GPI_CONFIG,
                           .wording = Cmd2Wording::F, .length = LengthRule::AtLeast, .lengthValue = 1,
                           .results = kReadResults};
// AdValuesText takes a bare pointer and checks no length, so the minimum set here is what keeps it
// within the reply.
constexpr Cmd2Op kAdQuery{.name = "CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS",
                          .cmd2 = CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS, .wording = Cmd2Wording::F,
                          .length = LengthRule::AtLeast, .lengthValue = sysstatus::kAdLength,
                          .results = kReadResults};

// The query with Cmd3 and no data, its reply in msg: 1, or the failure's result (logged).
int Query(const Cmd2Op& op, uint8_t cmd3, CProjMsg& msg) {
    // Without a protocol object the query counts as not sent, so the page shows the same text as
    // after a send failure.
    return g_pCmd2Protocol != nullptr ? g_pCmd2Protocol->Execute(op, cmd3, msg) : kNotSent;
}

// The status text of a failed status or extended-status request.
const char* RequestFailedLine(int result, bool extended) {
    // Results other than the two tested here, such as a refusal by the projector, end in the
    // "Invalid response" line.
    if (result == kNotSent)
        return extended ? "ERROR Sending Extended-Status request\r\n" : "ERROR Sending Status request\r\n";
    if (result == kCmd2NoReply)
        return extended ? "ERROR: Invalid (or no) response to Extended-Status request\r\n"
                        : "ERROR: Invalid (or no) response to Status request\r\n";
    return extended ? "ERROR: Invalid response to Extended-Status request\r\n"
                    : "ERROR: Invalid response to Status request\r\n";
}

// Accepts the top-row and the keypad digits, so VK_NUMPAD0 + 7 gives 7 just as '7' does. digit is
// written only when the result is true.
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

// The extended status is bound twice: as a control, for scrolling and for the focus test of the
// hidden keys, and as text.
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

// The extended status is left alone, so the rows of the last good read stay readable after a
// failed one.
void CSysStatus::ClearStatusTexts() {
    m_temperatureText.clear();
    m_smpteText.clear();
    m_statusText.clear();
    RefreshKeepScroll();
}

// ---- the three reads ------------------------------------------------------------------------

int CSysStatus::ReadAdValues() {
    CProjMsg msg;
    const bool ok = Query(kAdQuery, 0, msg) == kCmd2Ok;
    // A failed read empties the text, so old voltages are not taken for current ones.
    m_adValuesText = ok ? sysstatus::AdValuesText(msg.m_data) : std::string();
    RefreshKeepScroll();
    return ok ? 1 : 0;
}

int CSysStatus::ReadGpiValues() {
    CProjMsg msg;
    const bool ok = Query(kGpiQuery, 0, msg) == kCmd2Ok;
    // m_data[0] may be read because kGpiQuery rejects a reply shorter than one byte.
    m_gpiValuesText = ok ? sysstatus::GpiValuesText(msg.m_data[0]) : std::string("N/A");
    RefreshKeepScroll();
    return ok ? 1 : 0;
}

// Dropping the totals flag keeps RunSmpteTest from counting with totals of an earlier read. The
// line is set after the clearing, which would otherwise wipe it. The result 0 lets
// ReadSystemStatus return this call directly.
int CSysStatus::StatusRequestFailed(const char* line) {
    m_smpteTotalsRead = false;
    ClearStatusTexts();
    m_statusText = line;
    RefreshKeepScroll();
    return 0;
}

// Sends two queries, the status block and then the extended status, and returns 1 only when both
// succeed. After a failure of the second, the texts and totals of the first remain valid.
int CSysStatus::ReadSystemStatus() {
    CProjMsg msg;
    const int status = Query(kSystemStatusQuery, kStatusBlock, msg);
    if (status != kCmd2Ok) return StatusRequestFailed(RequestFailedLine(status, false));
    const size_t length = static_cast<size_t>(msg.ClampedLength());
    m_statusText = sysstatus::StatusLines(msg.m_data, length);
    m_temperatureText = sysstatus::TemperatureText(msg.m_data, length);
    m_smpteText = sysstatus::SmpteText(msg.m_data, length);
    // A reply too short for the counters leaves the old totals in place, so the flag has to be
    // checked before they are used.
    m_smpteTotalsRead = sysstatus::SmpteTotals(msg.m_data, length, m_smpteATotal, m_smpteBTotal);
    RefreshKeepScroll();

    // msg is used again here, so everything needed from the status block must have been decoded
    // before this call.
    const int extended = Query(kSystemStatusQuery, kExtendedStatus, msg);
    if (extended != kCmd2Ok) {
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

// Failed A/D and GPI reads show in their own texts only; the message box is kept for the status,
// so one activation raises at most one box.
void CSysStatus::ReadAll() {
    ReadAdValues();
    ReadGpiValues();
    if (ReadSystemStatus() == 0) AfxMessageBox(kStatusErrorText);
}

// ---- activation, buttons --------------------------------------------------------------------

bool CSysStatus::OnSetActive() {
    ReadAll();
    // The scroll position is taken before the base class activates the page and put back
    // afterwards, as in RefreshKeepScroll.
    const int first = m_extendedStatusEdit.GetFirstVisibleLine();
    const bool active = CPropertyPage::OnSetActive();
    m_extendedStatusEdit.LineScroll(first - m_extendedStatusEdit.GetFirstVisibleLine());
    // A key sequence begun before the page was left must not be completed by the first digit after
    // the return.
    m_hiddenKeyState = 0;
    return active;
}

void CSysStatus::OnUpdatePage() { ReadAll(); }

void CSysStatus::OnUpdateStatus() {
    if (ReadSystemStatus() == 0) AfxMessageBox(kStatusErrorText);
}

void CSysStatus::OnClearSmpteErrorCounts() {
    if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->SetClearSmpteErrorCounts();
    // The counters are read back whatever became of the clearing, so the page shows what the
    // projector holds. A failure here appears in the status text without a message box.
    ReadSystemStatus();
}

void CSysStatus::ShowDisplayLog(int logType) {
    CDisplayLogDlg dlg(this);
    dlg.SetLogType(logType);
    dlg.DoModal();
}

void CSysStatus::OnDisplaySystemLog() { ShowDisplayLog(kSystemLog); }
void CSysStatus::OnSmpteErrorLog() { ShowDisplayLog(kSmpteErrorLog); }
void CSysStatus::OnDisplaySecurityLog() { ShowDisplayLog(kSecurityLog); }

// ---- the hidden keys ------------------------------------------------------------------------

bool CSysStatus::PreTranslateMessage(MSG* pMsg) {
    // A small state machine over key presses: F5 F5 saves, and F6 then 3 opens special status 3.
    // F5 and F6 count only with the focus in the extended status, while the digit after them and
    // F8 work anywhere on the page. F5 and F6 still go on to the base class; F8 and a digit that
    // completes a sequence are swallowed.
    if (pMsg->message != WM_KEYDOWN) return CPropertyPage::PreTranslateMessage(pMsg);
    const unsigned key = pMsg->wParam;
    // Before the control has a window its handle is null too, so the null test keeps a message
    // without a window from matching it.
    const bool inExtended = pMsg->hwnd != nullptr && pMsg->hwnd == m_extendedStatusEdit.GetSafeHwnd();
    int digit = 0;
    if (key == VK_F5) {
        if (inExtended) {
            if (m_hiddenKeyState == 5) {
                // The state is cleared before the dialog opens, so a further F5 starts a new
                // sequence.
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
        // Any other key breaks the sequence, F6 outside the extended status included; F5 outside
        // it leaves the state as it was.
        m_hiddenKeyState = 0;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CSysStatus::SaveExtendedStatus() {
    // Saves the rows as last read, without asking the projector again.
    SaveStatusText(this, "Enter filename to save extended status to...", m_extendedStatusText);
}

void CSysStatus::ShowSpecialStatus(int digit) {
    CSpecialStatusDlg dlg(this);
    dlg.SetSelector(digit);
    dlg.DoModal();
}

void CSysStatus::RunSmpteTest() {
    // Held in an optional so that the progress dialog can be destroyed before a message box opens,
    // not just at the end of the function.
    std::optional<CProgressIndicatorDlg> progress;
    progress.emplace(this);
    progress->SetRange(kSmpteTestSeconds);
    progress->SetText("SMPTE test in progress (1 minute)...");
    progress->SetPos(0);
    // A read without the counters ends the test as a failed read does: there is nothing to count.
    auto aborted = [&] {
        // The read must come first, since it sets m_smpteTotalsRead. A failed extended status ends
        // the test as well, because ReadSystemStatus then returns 0.
        if (ReadSystemStatus() != 0 && m_smpteTotalsRead) return false;
        progress.reset();
        MessageBox(std::string(kStatusErrorText) + "\r\nTest aborted.", "ERROR", MB_OK | MB_ICONSTOP);
        return true;
    };
    if (aborted()) return;
    // The start values are copied because the second read overwrites the members.
    const uint32_t startA = m_smpteATotal;
    const uint32_t startB = m_smpteBTotal;
    for (int i = 0; i < kSmpteTestSeconds; ++i) {
        progress->SetPos(i);
        LinkClock().Sleep(kSmpteTestStepMs);
    }
    progress->SetPos(kSmpteTestSeconds);
    if (aborted()) return;
    progress.reset();
    // Unsigned subtraction stays right when a counter wraps: from 0xFFFFFFFE to 3 gives 5 errors.
    MessageBox(StrPrintf("SMPTE-A Errors = %u\r\nSMPTE-B Errors = %u\r\n", m_smpteATotal - startA, m_smpteBTotal - startB),
               "SMPTE Test", MB_OK | MB_ICONINFORMATION);
}
