/*
 * Reads the projector's clock through the command library, shows it beside the PC's time, and sets
 * it from a seven-byte stamp. RefreshTimes fills the text members and sends them to the controls
 * with UpdateData(false). OnSetRtcTime goes the other way: it takes the controls with
 * UpdateData(true), builds the stamp in universal time, sends it and then refreshes, so the window
 * shows what the projector answers afterwards. m_mode decides whether the stamp comes from the
 * PC's clock or from the six edits, which the two radio handlers enable and disable.
 */
#include "linkui/rtc_time_dlg.h"

#include <cstdio>

#include "link/cmd2_protocol.h"
#include "link/time_stamp.h"
#include "platform/clock.h"
#include "resources/shared/rtc_time_resources.h"

namespace {

constexpr int kUserTimeIds[6] = {IDC_RTC_YEAR, IDC_RTC_MONTH, IDC_RTC_DAY, IDC_RTC_HOUR, IDC_RTC_MINUTE, IDC_RTC_SECOND};
constexpr char kClockFormat[] = "%Y/%m/%d  %H:%M:%S";

// 2000 and 2004 are leap years; 2100 is not, as it divides by 100 but not by 400.
bool LeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int month, int year) {
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    if (month == 2) return LeapYear(year) ? 29 : 28;
    return 31;
}

std::string Format(const char* format, const std::tm& tm) {
    char text[128];
    const size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

}  // namespace

BEGIN_MESSAGE_MAP(CRtcTimeDlg, CDialog)
ON_BN_CLICKED(IDC_RTC_PC_TIME, &CRtcTimeDlg::OnPcTime)
ON_BN_CLICKED(IDC_RTC_USER_TIME, &CRtcTimeDlg::OnUserTime)
ON_BN_CLICKED(IDC_RTC_SET, &CRtcTimeDlg::OnSetRtcTime)
ON_BN_CLICKED(IDC_RTC_UPDATE, &CRtcTimeDlg::OnUpdate)
END_MESSAGE_MAP()

CRtcTimeDlg::CRtcTimeDlg(CWnd* parent) : CDialog(IDD_RTC_TIME, parent) { RegisterRtcTimeResources(); }

CRtcTimeDlg::CRtcTimeDlg(CCmd2Protocol& library, CWnd* parent) : CDialog(IDD_RTC_TIME, parent), m_library(&library) {
    RegisterRtcTimeResources();
}

CRtcTimeDlg::~CRtcTimeDlg() = default;

// Looked up at each use, so the window follows g_pCmd2Protocol if that changes. The result may be
// null; both callers test for it.
CCmd2Protocol* CRtcTimeDlg::Library() const { return m_library != nullptr ? m_library : g_pCmd2Protocol; }

void CRtcTimeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RTC_PROJECTOR_UTC, m_projectorUtc);
    DDX_Text(pDX, IDC_RTC_PROJECTOR_LOCAL, m_projectorLocal);
    DDX_Text(pDX, IDC_RTC_PC_UTC, m_pcUtc);
    DDX_Text(pDX, IDC_RTC_PC_LOCAL, m_pcLocal);
    DDX_Text(pDX, IDC_RTC_TIME_ZONE, m_timeZone);
    // Exchanged before the ranged edits, so the choice is already in m_mode when one of them is
    // refused.
    DDX_Radio(pDX, IDC_RTC_PC_TIME, m_mode);
    DDX_TextRange(pDX, IDC_RTC_YEAR, m_year, 1970, 2999);
    DDX_TextRange(pDX, IDC_RTC_MONTH, m_month, 1, 12);
    DDX_TextRange(pDX, IDC_RTC_DAY, m_day, 1, 31);
    DDX_TextRange(pDX, IDC_RTC_HOUR, m_hour, 0, 23);
    DDX_TextRange(pDX, IDC_RTC_MINUTE, m_minute, 0, 59);
    DDX_TextRange(pDX, IDC_RTC_SECOND, m_second, 0, 59);
}

bool CRtcTimeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_mode = 0;
    m_year = 2003;
    m_month = m_day = 1;
    m_hour = m_minute = m_second = 0;
    UpdateData(false);
    RefreshTimes(true);
    EnableUserTime(false);
    return true;
}

void CRtcTimeDlg::EnableUserTime(bool enable) {
    for (int id : kUserTimeIds) GetDlgItem(id)->EnableWindow(enable);
}

void CRtcTimeDlg::RefreshTimes(bool fillUserTime) {
    uint8_t rtc[7];
    CCmd2Protocol* lib = Library();
    if (lib != nullptr && lib->GetRtcTime(rtc) == kCmd2Ok) {
        char text[48];
        // The bytes run from the seconds up to the century: {5, 7, 9, 3, 2, 24, 20} gives the year
        // 20 * 100 + 24 and the text "2024/02/03  09:07:05".
        std::snprintf(text, sizeof text, "%4d/%02d/%02d  %02d:%02d:%02d", rtc[6] * 100 + rtc[5], rtc[4], rtc[3], rtc[2],
                      rtc[1], rtc[0]);
        m_projectorUtc = text;
    } else {
        m_projectorUtc = "???";
    }

    // One reading of the PC's clock for all three texts.
    const std::time_t now = plat::CalendarNow();
    std::tm local{};
    std::tm utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    m_pcLocal = Format(kClockFormat, local);
    m_timeZone = Format("%Z", local);
    if (m_timeZone.empty()) m_timeZone = "???";
    m_pcUtc = Format(kClockFormat, utc);
    if (fillUserTime) {
        m_year = utc.tm_year + 1900;
        m_month = utc.tm_mon + 1;
        m_day = utc.tm_mday;
        m_hour = utc.tm_hour;
        m_minute = utc.tm_min;
        m_second = utc.tm_sec;
    }
    UpdateData(false);
}

void CRtcTimeDlg::OnSetRtcTime() {
    if (!UpdateData(true)) return;
    uint8_t stamp[7];
    if (m_mode == 1) {
        // The edit's own range lets 31 pass for any month. 2003/02/29 is refused here, as
        // DaysInMonth gives 28; timegm would carry it over to 1 March.
        if (m_day > DaysInMonth(m_month, m_year)) {
            MessageBox("Day is too big for Month !!", "ERROR", MB_OK | MB_ICONSTOP);
            return;
        }
        std::tm user{};
        user.tm_year = m_year - 1900;
        user.tm_mon = m_month - 1;
        user.tm_mday = m_day;
        user.tm_hour = m_hour;
        user.tm_min = m_minute;
        user.tm_sec = m_second;
        // timegm reads the fields as universal time, so the PC's time zone does not shift what was
        // typed.
        StampFromUtc(timegm(&user), stamp);
    } else {
        StampFromUtc(plat::CalendarNow(), stamp);
    }
    CCmd2Protocol* lib = Library();
    if (lib == nullptr || lib->SetRtcTime(stamp) != kCmd2Ok)
        MessageBox("Could not set projector RTC date/time !!", "ERROR", MB_OK | MB_ICONSTOP);
    RefreshTimes(false);
}

void CRtcTimeDlg::OnPcTime() {
    // Takes the clicked mode into m_mode; otherwise the next UpdateData(false) would put the radio
    // buttons back.
    UpdateData(true);
    EnableUserTime(false);
}

void CRtcTimeDlg::OnUserTime() {
    UpdateData(true);
    EnableUserTime(true);
}
