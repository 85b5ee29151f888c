// The Server page. Each refresh keeps its queries in flight and reads the replies in the order
// sent; when one fails the replies still due are read as well, so that none is left on the
// link for the next exchange to take as its own.
#include "display/server.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "display/web_browser_dlg.h"
#include "link/cmd2_protocol.h"
#include "platform/settings.h"

namespace {

constexpr char kSettingsProgram[] = "kinetra";
constexpr size_t kServerNameReadLimit = 1024;
constexpr size_t kServerNameWriteLimit = 1023;
constexpr uint16_t kStatusCapacity = 2048;
// Bytes 0 to 16 are the fixed fields that ServerStatusText reads by index; the terminators of two
// empty texts, UUID and URI, bring the minimum to 19.
constexpr size_t kStatusMinimum = 19;
constexpr char kHyphens[] = "------------------------------------------------------------\r\n";

// The subtitle and metadata twins: their commands and the words of their texts.
struct Twin {
    const char* name;        // "Subtitle", "Metadata"
    const char* browseName;  // "Subtitle Control File", "Metadata Control File"
    // Sends the query for one item: 0 enable, 1 URI, 2 timeout, 3 offset. The four readers below
    // follow the same order, which RefreshServer relies on to match replies to queries.
    int (CCmd2Protocol::*send)(int, int);
    int (CCmd2Protocol::*readEnable)(uint8_t&);
    int (CCmd2Protocol::*readUri)(CString&);
    int (CCmd2Protocol::*readTimeout)(uint8_t&, uint8_t&);
    int (CCmd2Protocol::*readOffset)(uint8_t*);
    int (CCmd2Protocol::*setEnable)(uint8_t);
    int (CCmd2Protocol::*setUri)(const CString&);
    int (CCmd2Protocol::*setTimeout)(uint8_t);
    int (CCmd2Protocol::*setOffset)(const uint8_t*);
    int (CCmd2Protocol::*getStatus)(uint8_t*, uint16_t&);
    const char* enabledWarning;
};

// Indexed by kSubtitle and kMetadata, like kOffsetIds and m_servers, so the rows of all three must
// keep the same order. The members are set by position: an entry out of place with the same
// signature would compile and send the wrong command.
const Twin kTwins[2] = {
    {"Subtitle", "Subtitle Control File", &CCmd2Protocol::SendSubtitleControl, &CCmd2Protocol::ReadSubtitleEnableReply,
     &CCmd2Protocol::ReadSubtitleUriReply, &CCmd2Protocol::ReadSubtitleTimeoutReply,
     &CCmd2Protocol::ReadSubtitleOffsetReply, &CCmd2Protocol::SetSubtitleEnable, &CCmd2Protocol::SetSubtitleUri,
     &CCmd2Protocol::SetSubtitleTimeout, &CCmd2Protocol::SetSubtitleOffset, &CCmd2Protocol::GetSubtitleStatus,
     "WARNING: Cannot change selected URI while Subtitle control is enabled!!\r\n"
     "Browser will still be displayed (but selection will not be used)"},
    {"Metadata", "Metadata Control File", &CCmd2Protocol::SendMetadataControl, &CCmd2Protocol::ReadMetadataEnableReply,
     &CCmd2Protocol::ReadMetadataUriReply, &CCmd2Protocol::ReadMetadataTimeoutReply,
     &CCmd2Protocol::ReadMetadataOffsetReply, &CCmd2Protocol::SetMetadataEnable, &CCmd2Protocol::SetMetadataUri,
     &CCmd2Protocol::SetMetadataTimeout, &CCmd2Protocol::SetMetadataOffset, &CCmd2Protocol::GetMetadataStatus,
     "WARNING: Cannot change selected URI while Metadata control is enabled!!\r\n"
     "Browser will still be displayed (but selection will not be used)"},
};

// The columns run ticks, hour, minute, second, which is not the wire order of ticks, second,
// minute, hour. DoDataExchange picks them by these positions.
constexpr int kOffsetIds[2][4] = {
    {IDC_SRV_SUB_OFFSET_TICKS, IDC_SRV_SUB_OFFSET_HOUR, IDC_SRV_SUB_OFFSET_MINUTE, IDC_SRV_SUB_OFFSET_SECOND},
    {IDC_SRV_META_OFFSET_TICKS, IDC_SRV_META_OFFSET_HOUR, IDC_SRV_META_OFFSET_MINUTE, IDC_SRV_META_OFFSET_SECOND}};

// Text beyond 159 characters is cut off. It suits the short numeric lines here; the UUID and URI,
// whose length is open, are appended without it.
std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The four bytes of a time value on the wire: fourth field (ticks or frames), second, minute,
// hour; the hour goes out as its low byte.
uint32_t TimeWord(int fourth, int second, int minute, int hour) {
    // The fields are widened to unsigned before the shift so that an hour of 128 or more does not
    // run into a sign bit. Hour 1, minute 15, second 30 and fourth field 5 give 0x010F1E05; hour
    // -1 gives a top byte of 0xFF.
    return static_cast<uint32_t>(fourth & 0xFF) | static_cast<uint32_t>(second & 0xFF) << 8 |
           static_cast<uint32_t>(minute & 0xFF) << 16 | static_cast<uint32_t>(hour & 0xFF) << 24;
}

// Turns two bytes of error bits into lines, lowest bit first and the first byte before the second.
// A first byte of 0x11, for example, gives the System Reset and File Not Found lines.
void AppendErrorLines(std::string& out, uint8_t first, uint8_t second, bool metadata) {
    static const char* const kFirst[8] = {
        "  System Reset (since last status read)\r\n", "  Time-To-Live Expired\r\n", "  Internal Error\r\n",
        "  Invalid File Error\r\n", "  File Not Found Error\r\n", "  File Read Error\r\n", "  Event Late\r\n",
        "  Event Missed\r\n"};
    // Bits 5 and 6 have no text and are skipped. This table is built on each call because one of
    // its lines depends on `metadata`.
    const char* const second8[8] = {"  XML Syntax Error\r\n",
                                    metadata ? "  Metadata-XML Syntax Error\r\n" : "  Subtitle-XML Syntax Error\r\n",
                                    "  DNS Lookup Error\r\n",
                                    "  HTTP Connection Error\r\n",
                                    "  Invalid URI Error\r\n",
                                    nullptr,
                                    nullptr,
                                    "  Memory Allocation Error\r\n"};
    for (int bit = 0; bit < 8; ++bit)
        if ((first & (1u << bit)) != 0) out += kFirst[bit];
    for (int bit = 0; bit < 8; ++bit)
        if ((second & (1u << bit)) != 0 && second8[bit] != nullptr) out += second8[bit];
}

// A text of the block from `from` up to a NUL or the end; `from` moves past the NUL.
std::string TextAt(const uint8_t* data, size_t size, size_t& from) {
    std::string out;
    while (from < size && data[from] != 0) out += static_cast<char>(data[from++]);
    // Without a NUL the position stays at the end of the block, so a following call returns an
    // empty text instead of reading past it.
    if (from < size) ++from;
    return out;
}

// Both ends are included: 5 and 8 test four bytes.
bool AnyNonZero(const uint8_t* data, size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i)
        if (data[i] != 0) return true;
    return false;
}

// Reads the replies of a burst in order; after the first failure the rest are still read (and
// dropped). The result of each reader, in order.
std::vector<int> ReadBurst(const std::vector<std::function<int()>>& readers) {
    // Position i holds the result for query i, provided the readers are listed in the order the
    // queries were sent. Callers look results up by item number.
    std::vector<int> results;
    for (const auto& read : readers) results.push_back(read());
    return results;
}

}  // namespace

// The block must hold at least the 17 fixed bytes, as they are read without a check; ShowStatus
// makes sure of that. `size` limits the two texts at the end.
std::string ServerStatusText(const uint8_t* d, size_t size, bool metadata) {
    const char* name = metadata ? "Metadata" : "Subtitle";
    std::string out;
    // Bit 0 is inverted: set means that the function is off.
    out += std::string(name) + ((d[0] & 1) != 0 ? " Function OFF\r\n" : " Function ON\r\n");
    out += (d[0] & 2) != 0 ? "Error Reported !!\r\n" : "No Error Reported\r\n";
    // The section appears when any of its four bytes is set, but names come from the first two
    // alone. Bits in byte 7 or 8 therefore give the heading and the details without an error line.
    if (AnyNonZero(d, 5, 8)) {
        out += kHyphens;
        out += "First Error:\r\n";
        AppendErrorLines(out, d[5], d[6], metadata);
        // Times are stored with the smallest field first and printed with the hour first, hence
        // the falling indexes.
        out += Format("  Timeline: %3d:%02d:%02d:%03d\r\n", d[12], d[11], d[10], d[9]);
        out += Format("  XML Time: %3d:%02d:%02d:%03d\r\n", d[16], d[15], d[14], d[13]);
        // The UUID and the URI follow each other as NUL-ended texts. `at` carries the position
        // from one to the next, so the UUID has to be taken first even if it were not shown.
        size_t at = 17;
        out += "  UUID: " + TextAt(d, size, at);
        out += "\r\n  URI:  " + TextAt(d, size, at);
        out += "\r\n";
    }
    if (AnyNonZero(d, 1, 4)) {
        out += kHyphens;
        out += "Collected Errors:\r\n";
        AppendErrorLines(out, d[1], d[2], metadata);
    }
    return out;
}

BEGIN_MESSAGE_MAP(CServer, CPropertyPage)
ON_BN_CLICKED(IDC_SRV_RUNNING, &CServer::OnRunning)
ON_BN_CLICKED(IDC_SRV_CLOCK_SLOW, &CServer::OnClockSlow)
ON_BN_CLICKED(IDC_SRV_SOURCE_292, &CServer::OnTimeSource)
ON_BN_CLICKED(IDC_SRV_SOURCE_INTERNAL, &CServer::OnTimeSource)
ON_EN_KILLFOCUS(IDC_SRV_FRAME_RATE, &CServer::OnFrameRateDone)
ON_BN_CLICKED(IDC_SRV_SET_TIME, &CServer::OnSetTime)
ON_BN_CLICKED(IDC_SRV_UPDATE_TIME, &CServer::OnUpdateTimeData)
ON_BN_CLICKED(IDC_SRV_UPDATE_PAGE, &CServer::OnUpdateEntirePage)
ON_BN_CLICKED(IDC_SRV_SUB_ENABLED, &CServer::OnSubtitleEnabled)
ON_EN_KILLFOCUS(IDC_SRV_SUB_URI, &CServer::OnSubtitleUriDone)
ON_EN_KILLFOCUS(IDC_SRV_SUB_TIMEOUT, &CServer::OnSubtitleTimeoutDone)
ON_BN_CLICKED(IDC_SRV_SUB_SET_OFFSET, &CServer::OnSubtitleSetOffset)
ON_BN_CLICKED(IDC_SRV_META_ENABLED, &CServer::OnMetadataEnabled)
ON_EN_KILLFOCUS(IDC_SRV_META_URI, &CServer::OnMetadataUriDone)
ON_EN_KILLFOCUS(IDC_SRV_META_TIMEOUT, &CServer::OnMetadataTimeoutDone)
ON_BN_CLICKED(IDC_SRV_META_SET_OFFSET, &CServer::OnMetadataSetOffset)
ON_BN_CLICKED(IDC_SRV_SUB_BROWSE, &CServer::OnBrowseSubtitle)
ON_BN_CLICKED(IDC_SRV_META_BROWSE, &CServer::OnBrowseMetadata)
ON_BN_CLICKED(IDC_SRV_SUB_VIEW, &CServer::OnViewSubtitle)
ON_BN_CLICKED(IDC_SRV_META_VIEW, &CServer::OnViewMetadata)
ON_BN_CLICKED(IDC_SRV_SUB_STATUS, &CServer::OnSubtitleStatus)
ON_BN_CLICKED(IDC_SRV_META_STATUS, &CServer::OnMetadataStatus)
END_MESSAGE_MAP()

CServer::CServer() : CPropertyPage(IDD_SERVER) {}

void CServer::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SRV_RUNNING, m_running);
    DDX_Check(pDX, IDC_SRV_CLOCK_SLOW, m_clockSlow);
    DDX_Text(pDX, IDC_SRV_CURRENT_TIME, m_currentTime);
    DDX_TextRange(pDX, IDC_SRV_TIME_FOURTH, m_timeFourth, 0, 255);
    DDX_TextRange(pDX, IDC_SRV_FRAME_RATE, m_frameRate, 0, 200);
    // Negative hours are accepted here and are reduced to their low byte when sent.
    DDX_TextRange(pDX, IDC_SRV_TIME_HOUR, m_timeHour, -255, 255);
    DDX_TextRange(pDX, IDC_SRV_TIME_MINUTE, m_timeMinute, 0, 59);
    DDX_TextRange(pDX, IDC_SRV_TIME_SECOND, m_timeSecond, 0, 59);
    // The index of the checked button doubles as the projector's source code: 0 is the 292 button,
    // 1 the internal one, and -1 leaves both unchecked.
    DDX_Radio(pDX, IDC_SRV_SOURCE_292, m_timeSource);
    DDX_Radio(pDX, IDC_SRV_UNIT_TICKS, m_timeUnit);
    // The metadata offset's minute and second take up to 255, the subtitle offset's up to 59.
    for (int which : {kSubtitle, kMetadata}) {
        ServerFields& s = m_servers[which];
        const int* ids = kOffsetIds[which];
        const int top = which == kSubtitle ? 59 : 255;
        DDX_Check(pDX, which == kSubtitle ? IDC_SRV_SUB_ENABLED : IDC_SRV_META_ENABLED, s.enabled);
        DDX_TextRange(pDX, ids[0], s.offsetTicks, 0, 255);
        DDX_TextRange(pDX, ids[1], s.offsetHour, -255, 255);
        DDX_TextRange(pDX, ids[2], s.offsetMinute, 0, top);
        DDX_TextRange(pDX, ids[3], s.offsetSecond, 0, top);
        DDX_TextRange(pDX, which == kSubtitle ? IDC_SRV_SUB_TIMEOUT : IDC_SRV_META_TIMEOUT, s.timeout, 0, 255);
        DDX_Text(pDX, which == kSubtitle ? IDC_SRV_SUB_URI : IDC_SRV_META_URI, s.uri);
    }
    DDX_Text(pDX, IDC_SRV_SUB_SERVER, m_servers[kSubtitle].server);
    DDX_Text(pDX, IDC_SRV_META_SERVER, m_servers[kMetadata].server);
}

bool CServer::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Frames is the unit at the start; OnSetTime takes 1 as frames and any other value as ticks.
    m_timeUnit = 1;
    const plat::SettingsStore store(kSettingsProgram);
    const char* const values[2] = {kSubtitleServerValue, kMetadataServerValue};
    for (int which : {kSubtitle, kMetadata}) {
        std::string name;
        if (store.GetString(kServerSettingsKey, values[which], &name)) {
            if (name.size() > kServerNameReadLimit) name.resize(kServerNameReadLimit);
            // A stored value may contain a NUL, and the name ends there. When there is none, find
            // gives npos and substr keeps the whole name.
            name = name.substr(0, name.find('\0'));
            m_servers[which].server = name;
        }
    }
    UpdateData(false);
    return true;
}

// The outcome of the refresh is not passed on, so the page can still be opened when the projector
// does not answer.
bool CServer::OnSetActive() {
    RefreshAll();
    return CPropertyPage::OnSetActive();
}

// Stops at the first group that fails. A lost link thus gives one message instead of three, and
// the later groups keep what they showed.
bool CServer::RefreshAll() { return RefreshTimeline() && RefreshSubtitle() && RefreshMetadata(); }

// Enter in one of these edits does what leaving it does. The key then still goes to the base
// class. The parent test restricts this to the page's own controls.
bool CServer::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd->parent == GetSafeHwnd()) {
        switch (pMsg->hwnd->id) {
        case IDC_SRV_FRAME_RATE: OnFrameRateDone(); break;
        case IDC_SRV_SUB_URI: OnSubtitleUriDone(); break;
        case IDC_SRV_SUB_TIMEOUT: OnSubtitleTimeoutDone(); break;
        case IDC_SRV_META_URI: OnMetadataUriDone(); break;
        case IDC_SRV_META_TIMEOUT: OnMetadataTimeoutDone(); break;
        default: break;
        }
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

bool CServer::RefreshTimeline() {
    static constexpr char kSendFailed[] = "An error occurred while retrieving Timeline settings !! (send request failed)";
    static constexpr char kReadFailed[] = "An error occurred while retrieving Timeline settings !! (read response failed)";
    CCmd2Protocol* lib = g_pCmd2Protocol;
    constexpr int kItems = 5;
    // Counts the queries that went out, and so the replies that are due. The loop ends at the
    // first one refused and stays at 0 without a protocol object.
    int sent = 0;
    while (lib != nullptr && sent < kItems && lib->SendTimelineControl(sent, sent == 0 ? 1 : 0) == kCmd2Ok) ++sent;
    uint8_t flags = 0, source = 0;
    uint32_t ticks = 0, frames = 0;
    double rate = 0;
    // The readers must stand in the order of the item numbers sent above, since a reply is matched
    // to its query by position alone. They capture the locals by reference and are run before this
    // method returns.
    std::vector<std::function<int()>> readers = {
        [&] { return lib->ReadTimelineFlagsReply(flags); }, [&] { return lib->ReadTimelineTimeSourceReply(source); },
        [&] { return lib->ReadTimelineTicksReply(ticks); }, [&] { return lib->ReadTimelineFramesReply(frames); },
        [&] { return lib->ReadTimelineFrameRateReply(rate); }};
    // Keeps one reader for each query sent. With 3 of 5 sent, three replies are read; waiting for
    // the other two would be waiting for nothing. Without a protocol object the list is empty, so
    // `lib` is not used.
    readers.resize(static_cast<size_t>(sent));
    const std::vector<int> results = ReadBurst(readers);  // the replies of what did go out
    if (sent < kItems) {
        AfxMessageBox(kSendFailed);
        // The members still hold the earlier values, and showing them again undoes a click that
        // was not confirmed by a read.
        UpdateData(false);
        return false;
    }
    if (results[0] != kCmd2Ok) {
        m_running = m_clockSlow = 0;
        AfxMessageBox(kReadFailed);
        return false;
    }
    // Bit 0 is running and bit 2 the slow clock, the same bits that SetTimelineFlags sends.
    m_running = (flags & 1) != 0;
    m_clockSlow = (flags & 4) != 0;
    // A failed read or an unknown source leaves both radio buttons unchecked, and OnTimeSource
    // sends nothing in that state.
    m_timeSource = results[1] == kCmd2Ok && source <= 1 ? source : -1;
    if (results[2] == kCmd2Ok) {
        // Unpacks the layout that TimeWord builds. A tick counts as 4 ms: 0x010F1E7D is hour 1,
        // minute 15, second 30 and tick 125, shown as 001 : 15 : 30.500.
        const int hour = static_cast<int>(ticks >> 24), minute = (ticks >> 16) & 0xFF, second = (ticks >> 8) & 0xFF,
                  tick = ticks & 0xFF;
        m_currentTime = Format("%03d : %02d : %06.3f HMS\r\n", hour, minute, second + tick * 0.004);
        m_currentTime += "=========================\r\n";
        m_currentTime += Format("%03d : %02d : %02d : %03d Ticks\r\n", hour, minute, second, tick);
    } else {
        m_currentTime = "?? HMS\r\n=========================\r\n?? Ticks\r\n";
    }
    if (results[3] == kCmd2Ok)
        m_currentTime += Format("%03d : %02d : %02d : %03d Frames\r\n", static_cast<int>(frames >> 24),
                                (frames >> 16) & 0xFF, (frames >> 8) & 0xFF, frames & 0xFF);
    else
        m_currentTime += "?? Frames\r\n";
    m_frameRate = results[4] == kCmd2Ok ? rate : 0;
    bool all = true;
    // Items that failed show a placeholder or a zero while the others show their values; one
    // message covers all the failures.
    for (int r : results) all = all && r == kCmd2Ok;
    if (!all) AfxMessageBox(kReadFailed);
    UpdateData(false);
    return all;
}

// The same burst as RefreshTimeline, for either twin through its row of member pointers. Besides
// the page it updates s.uri and s.enabled, which Browse uses straight afterwards.
bool CServer::RefreshServer(int which) {
    const Twin& t = kTwins[which];
    ServerFields& s = m_servers[which];
    const std::string prefix = std::string("An error occurred while retrieving ") + t.name + " settings !! ";
    CCmd2Protocol* lib = g_pCmd2Protocol;
    constexpr int kItems = 4;
    int sent = 0;
    while (lib != nullptr && sent < kItems && (lib->*t.send)(sent, sent == 0 ? 1 : 0) == kCmd2Ok) ++sent;
    uint8_t enable = 0, timeout = 0, timeoutSecond = 0;
    CString uri;
    uint8_t offset[4] = {};
    std::vector<std::function<int()>> readers = {[&] { return (lib->*t.readEnable)(enable); },
                                                 [&] { return (lib->*t.readUri)(uri); },
                                                 [&] { return (lib->*t.readTimeout)(timeout, timeoutSecond); },
                                                 [&] { return (lib->*t.readOffset)(offset); }};
    // As for the timeline, one reader is kept for each query sent, so a null `lib` is not
    // dereferenced.
    readers.resize(static_cast<size_t>(sent));
    const std::vector<int> results = ReadBurst(readers);
    if (sent < kItems) {
        AfxMessageBox(prefix + "(send request failed)");
        UpdateData(false);
        return false;
    }
    if (results[0] != kCmd2Ok) {
        s.enabled = 0;
        AfxMessageBox(prefix + "(read response failed)");
        return false;
    }
    s.enabled = (enable & 1) != 0;
    s.uri = results[1] == kCmd2Ok ? uri : std::string();
    s.timeout = results[2] == kCmd2Ok ? timeout : 0;
    const bool offsetRead = results[3] == kCmd2Ok;
    // Wire order is ticks, second, minute, hour, the order in which SetOffset fills its array. A
    // failed read sets all four fields to 0 so that no old offset stays on view.
    s.offsetTicks = offsetRead ? offset[0] : 0;
    s.offsetSecond = offsetRead ? offset[1] : 0;
    s.offsetMinute = offsetRead ? offset[2] : 0;
    s.offsetHour = offsetRead ? offset[3] : 0;
    const bool all = results[1] == kCmd2Ok && results[2] == kCmd2Ok && offsetRead;
    if (!all) AfxMessageBox(prefix + "(read response failed)");
    UpdateData(false);
    return all;
}

// Both flags share one byte, so changing either sends both as the boxes show them: running with a
// slow clock is 1 + 4 = 5. True means that the command was issued, not that it was accepted;
// OnRunning reads the state back to find out.
bool CServer::SetTimelineFlags() {
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return false;
    g_pCmd2Protocol->SetTimelineFlags(static_cast<uint8_t>((m_running ? 1 : 0) | (m_clockSlow ? 4 : 0)));
    return true;
}

void CServer::OnRunning() {
    if (SetTimelineFlags()) RefreshTimeline();
}

void CServer::OnTimeSource() {
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr || m_timeSource < 0) return;
    g_pCmd2Protocol->SetTimelineTimeSource(static_cast<uint8_t>(m_timeSource));
}

void CServer::OnFrameRateDone() {
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return;
    g_pCmd2Protocol->SetTimelineFrameRate(m_frameRate);
}

// Asks the projector for its current time source instead of trusting the radio button, because the
// stamp may be set for the internal source only. The query and its reply are handled separately so
// that each failure has its own message.
void CServer::OnSetTime() {
    if (!UpdateData(true)) return;
    CCmd2Protocol* lib = g_pCmd2Protocol;
    // Nothing is due on the link when the send fails, so returning here leaves no reply behind.
    if (lib == nullptr || lib->SendTimelineControl(kTimelineItemTimeSource, 0) != kCmd2Ok) {
        AfxMessageBox("An error occurred while retrieving Timeline settings !! (send failed)");
        return;
    }
    uint8_t source = 0;
    if (lib->ReadTimelineTimeSourceReply(source) != kCmd2Ok) {
        AfxMessageBox("An error occurred while retrieving Timeline settings !! (receive failed)");
        return;
    }
    if (source != 1) {
        AfxMessageBox("Time Stamp can only be changed when Internal Time Source is used!!");
        return;
    }
    const uint32_t stamp = TimeWord(m_timeFourth, m_timeSecond, m_timeMinute, m_timeHour);
    // The same word is sent in either case; the unit decides whether its low byte is meant as
    // frames or as ticks.
    if (m_timeUnit == 1)
        lib->SetTimelineFrames(stamp);
    else
        lib->SetTimelineTicks(stamp);
    RefreshTimeline();
}

// Reads all three groups back afterwards, unlike the URI, timeout and offset setters, which leave
// the page as typed.
void CServer::SetEnable(int which) {
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return;
    (g_pCmd2Protocol->*kTwins[which].setEnable)(m_servers[which].enabled ? 1 : 0);
    RefreshAll();
}

void CServer::SetUri(int which) {
    // UpdateData(true) checks the whole page, so a number out of range in another field also keeps
    // the URI from being sent. The other setters share this condition.
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return;
    (g_pCmd2Protocol->*kTwins[which].setUri)(m_servers[which].uri);
}

void CServer::SetTimeout(int which) {
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return;
    (g_pCmd2Protocol->*kTwins[which].setTimeout)(static_cast<uint8_t>(m_servers[which].timeout));
}

void CServer::SetOffset(int which) {
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return;
    const ServerFields& s = m_servers[which];
    // Ticks, minute and second are already within a byte through the ranges in DoDataExchange. The
    // hour may be negative and goes out as its low byte, -1 as 255.
    const uint8_t offset[4] = {static_cast<uint8_t>(s.offsetTicks), static_cast<uint8_t>(s.offsetSecond),
                               static_cast<uint8_t>(s.offsetMinute), static_cast<uint8_t>(s.offsetHour)};
    (g_pCmd2Protocol->*kTwins[which].setOffset)(offset);
}

// Lets the user pick a new URI in a browser window and sends it to the projector. While the
// control is enabled the window still opens, for looking only.
void CServer::Browse(int which) {
    if (!UpdateData(true)) return;
    const Twin& t = kTwins[which];
    ServerFields& s = m_servers[which];
    // Comes after UpdateData(true), which takes the typed server name, and replaces the URI and
    // enabled state with the projector's. If the read fails, Browse goes on with the values it
    // has.
    RefreshServer(which);
    // True when the URI begins with exactly "http:". An address starting with "https:" does not
    // match and gets the warning below.
    const bool http = s.uri.rfind("http:", 0) == 0;
    if (!s.uri.empty() && !http)
        AfxMessageBox("WARNING: Cannot display non-HTTP referenced URIs.\r\n"
                      "Browser will still be displayed for making a new selection");
    if (s.enabled) AfxMessageBox(t.enabledWarning);
    CWebBrowserDlg dlg;
    dlg.SetCaptionText(std::string("Select ") + t.browseName + " (URI) from:\r\n" +
                       (s.server.empty() ? std::string("<local machine>") : s.server));
    // The added "/.." opens the folder that holds the current file, so its neighbours can be
    // picked. Any other URI starts from the server name instead.
    dlg.SetStartAddress(http ? s.uri + "/.." : s.server);
    UpdateData(false);
    // Cancelling, or an enabled control, ends here: neither the URI nor the saved server names
    // change.
    if (dlg.DoModal() != IDOK || s.enabled) return;
    s.uri = dlg.GetResult();
    UpdateData(false);
    if (g_pCmd2Protocol != nullptr) (g_pCmd2Protocol->*t.setUri)(s.uri);
    // Both server names are stored together, and from here only once a selection was accepted.
    SaveServerNames();
}

void CServer::SaveServerNames() {
    plat::SettingsStore store(kSettingsProgram);
    const char* const values[2] = {kSubtitleServerValue, kMetadataServerValue};
    // Cut to 1023 characters, one below the limit applied in OnInitDialog, so a name saved here is
    // read back whole.
    for (int which : {kSubtitle, kMetadata})
        store.SetString(kServerSettingsKey, values[which], m_servers[which].server.substr(0, kServerNameWriteLimit));
}

// Opens the URI held in the member and changes nothing on the projector; the result of the window
// is not used.
void CServer::View(int which) {
    CWebBrowserDlg dlg;
    const ServerFields& s = m_servers[which];
    dlg.SetCaptionText(std::string("View ") + kTwins[which].browseName + ":\r\n" + s.uri);
    dlg.SetStartAddress(s.uri);
    UpdateData(false);
    dlg.DoModal();
}

void CServer::ShowStatus(int which) {
    const Twin& t = kTwins[which];
    uint8_t block[kStatusCapacity] = {};
    // In and out: it goes in as the room in `block` and comes back as the length received, which
    // the checks below rely on.
    uint16_t size = kStatusCapacity;
    if (g_pCmd2Protocol == nullptr || (g_pCmd2Protocol->*t.getStatus)(block, size) != kCmd2Ok) {
        MessageBox(std::string("Could not get ") + t.name + " Status !!", "ERROR", MB_OK | MB_ICONSTOP);
        return;
    }
    // Keeps ServerStatusText from describing fixed fields that were not received; the zeros left
    // in `block` would otherwise read as a function that is on with no error.
    if (size < kStatusMinimum) {
        MessageBox(std::string(t.name) + " Status data too small (minimum 19 bytes) !!", "ERROR", MB_OK);
        return;
    }
    MessageBox(ServerStatusText(block, size, which == kMetadata), std::string(t.name) + " Status", MB_OK);
}
