/*
 * Fetches one projector log in batches and shows it as text under a header of clock readings.
 * SetLogType chooses the log before the dialog opens; OnInitDialog then runs the bounded read, and
 * the button, shown only when that read stopped at a limit, runs the full one. Both reads go
 * through BeginRead, a loop of requests and replies that appends to m_logText, and FinishRead,
 * which puts text and title on screen. A reply whose type differs from the requested log marks the
 * end. A read that fails closes the dialog after a message.
 */
#include "display/display_log_dlg.h"

#include <ctime>

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"
#include "platform/format.h"
#include "resources/kinetra/admin_resources.h"

namespace {

constexpr int kSecurityLog = 18;
constexpr int kSmpteErrorLog = 32;
constexpr int kBatchEntries = 255;
// The first read stops after this many entries, or after the smaller number below on a serial
// link.
constexpr int kPartialLimit = 2048;
constexpr int kPartialLimitSerial = 256;
// Replies with no entries would never bring the total to the limit, so the number of requests is
// bounded as well.
constexpr int kPartialMaxRequests = 256;
constexpr int kFullReadInFlight = 3;
constexpr int kSettleMs = 10;
// The answers to the requests still in flight after the end of a full read come at once; this
// only bounds the wait for a projector that does not answer them.
constexpr int kInFlightReplyMs = 500;
constexpr char kReadFailed[] = "ERROR:  Could not get log-file data from projector !!";

// The null result doubles as the test for an unknown log, in SetLogType and in BeginRead.
const char* TitleOf(int type) {
    switch (type) {
    case kLogTypeSystem: return "System Log";
    case kSecurityLog: return "Security Log";
    case kSmpteErrorLog: return "SMPTE-Error Log";
    default: return nullptr;
    }
}

std::string PcTime(const std::tm& t) {
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d  %H:%M:%S", &t);
    return text;
}

// The progress indicator over the dialog while a read runs.
struct ReadProgress {
    // Each read holds this as a local, so the indicator goes away on every return path, failures
    // included.
    explicit ReadProgress(CWnd* owner) : dlg(owner) {
        dlg.SetRange(10);
        dlg.SetText("Receiving Log Entries from Projector...");
        dlg.SetPos(1);
    }
    CProgressIndicatorDlg dlg;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDisplayLogDlg, CDialog)
    ON_BN_CLICKED(IDC_LOG_SHOW_ALL, &CDisplayLogDlg::OnShowAllEntries)
END_MESSAGE_MAP()

CDisplayLogDlg::CDisplayLogDlg(CWnd* parent) : CDialog(IDD_DISPLAY_LOG, parent) {}

CDisplayLogDlg::~CDisplayLogDlg() = default;

void CDisplayLogDlg::SetLogType(int type) {
    const char* title = TitleOf(type);
    if (title == nullptr) return;
    m_logType = type;
    m_title = title;
}

void CDisplayLogDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG_SHOW_ALL, m_showAllButton);
    DDX_Text(pDX, IDC_LOG_TITLE, m_title);
    DDX_Text(pDX, IDC_LOG_TEXT, m_logText);
}

bool CDisplayLogDlg::OnInitDialog() {
    // The base class binds m_showAllButton, which the next line already uses.
    CDialog::OnInitDialog();
    m_showAllButton.ShowWindow(SW_HIDE);
    if (!ReadLogEntries()) {
        AfxMessageBox(kReadFailed);
        if (m_logType == kSmpteErrorLog) AfxMessageBox("SMPTE-Error Log Display requires Release 8.0 or later.");
        EndDialog(IDCANCEL);
    }
    return true;
}

void CDisplayLogDlg::OnShowAllEntries() {
    if (ReadAllLogEntries()) {
        m_showAllButton.ShowWindow(SW_HIDE);
        return;
    }
    // BeginRead has already emptied the text, so after a failure there is no partial list to
    // return to and the dialog closes.
    AfxMessageBox(kReadFailed);
    EndDialog(IDCANCEL);
}

bool CDisplayLogDlg::BeginRead() {
    m_logText.clear();
    // SetLogType refuses unknown values, so this is reached only when the public m_logType was set
    // directly.
    if (TitleOf(m_logType) == nullptr) {
        m_logText = "???\r\n";
        UpdateData(false);
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{}, utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    const char* zone = local.tm_zone != nullptr && local.tm_zone[0] != '\0' ? local.tm_zone : "???";
    m_logText += PcTime(local) + " = Current PC-Time (" + zone + ")\r\n";
    m_logText += PcTime(utc) + " = Current PC-Time (UTC)\r\n";
    // The clock comes as seconds, minutes, hours, day, month, year and century: 24 in byte 5 and
    // 20 in byte 6 give 2024.
    uint8_t rtc[7];
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->GetRtcTime(rtc) == kCmd2Ok)
        m_logText += StrPrintf("%4d/%02d/%02d  %02d:%02d:%02d = Current Projector RTC Time (UTC)",
                               rtc[6] * 100 + rtc[5], rtc[4], rtc[3], rtc[2], rtc[1], rtc[0]);
    else
        m_logText += "Projector RTC Time = ???";
    m_logText += "\r\n" + std::string(88, '-') + "\r\n";
    return true;
}

void CDisplayLogDlg::FinishRead(unsigned long total) {
    m_title += StrPrintf("  (entries=%lu)", total);
    UpdateData(false);
    // The pause lets late bytes arrive, so that the flush removes them before the next command
    // reads its reply.
    LinkClock().Sleep(kSettleMs);
    LinkFlushInput(false);
}

bool CDisplayLogDlg::ReadLogEntries() {
    ReadProgress progress(this);
    if (!BeginRead()) return false;
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return false;
    const int limit = LinkIsSerial() ? kPartialLimitSerial : kPartialLimit;
    // The first request names the log; later ones ask for the next batch of the same log.
    if (lib->SendLogFiles(m_logType, kBatchEntries, 1) != kCmd2Ok) return false;
    int requests = 1;
    unsigned long total = 0;
    for (;;) {
        int type = m_logType;
        CString text;
        int entries = 0;
        if (lib->ReadLogFilesReply(type, text, entries) != kCmd2Ok) return false;
        if (type != m_logType) break;  // the end of the log
        m_logText += text;
        total += static_cast<unsigned long>(entries);
        const long remaining = static_cast<long>(limit) - static_cast<long>(total);
        if (remaining <= 0 || requests >= kPartialMaxRequests) {
            m_title += "  (partial list)";
            m_logText += "(partial list)";
            m_showAllButton.ShowWindow(SW_SHOW);
            break;
        }
        // The last request is cut to what the limit leaves: eight batches of 255 make 2040 of
        // 2048, so the ninth asks for 8. On a serial link 255 is followed by 1.
        const int count = remaining < kBatchEntries ? static_cast<int>(remaining) : kBatchEntries;
        // A request goes out only after the previous reply is in, so no answer is due when the
        // loop ends.
        if (lib->SendLogFiles(kLogFilesNextBatch, count, 0) != kCmd2Ok) return false;
        ++requests;
    }
    FinishRead(total);
    return true;
}

bool CDisplayLogDlg::ReadAllLogEntries() {
    ReadProgress progress(this);
    // Setting the same type again restores the bare title, without the partial mark and entry
    // count added by the earlier read.
    SetLogType(m_logType);
    if (!BeginRead()) return false;
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return false;
    // The projector prepares the next batch while the PC appends the previous one.
    if (lib->SendLogFiles(m_logType, kBatchEntries, 1) != kCmd2Ok) return false;
    // Counting starts at 1 because the request above is the first of the three.
    for (int i = 1; i < kFullReadInFlight; ++i)
        if (lib->SendLogFiles(kLogFilesNextBatch, kBatchEntries, 0) != kCmd2Ok) return false;
    int inFlight = kFullReadInFlight;
    unsigned long total = 0;
    for (;;) {
        int type = m_logType;
        CString text;
        int entries = 0;
        const int got = lib->ReadLogFilesReply(type, text, entries);
        --inFlight;
        if (got != kCmd2Ok) return false;
        if (type != m_logType) break;
        m_logText += text;
        total += static_cast<unsigned long>(entries);
        // Each batch received is replaced by a new request, which keeps three in flight; when the
        // end reply arrives, two are still due.
        if (lib->SendLogFiles(kLogFilesNextBatch, kBatchEntries, 0) != kCmd2Ok) return false;
        ++inFlight;
    }
    // The answers still due are taken off the link here, not left for the next command to
    // mistake for its own reply.
    for (CProjMsg late; inFlight > 0; --inFlight)
        if (LinkReceive(&late, kInFlightReplyMs, 1, false) != 1) break;
    FinishRead(total);
    return true;
}
