// The Sys-Config page. One pass of queries in flight reads every setting; each change is sent at
// once, and a refused one is followed by a new pass, so the page shows what the projector holds.
#include "display/sys_config.h"

#include <cmath>
#include <functional>
#include <vector>

#include "display/3d_control_dlg.h"
#include "display/gpio_setup_dlg.h"
#include "display/scalar_calibration_dlg.h"
#include "display/timers_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"
#include "linkui/rtc_time_dlg.h"
#include "platform/format.h"

namespace {

// The frequency-offset query exists in releases before this build of the main application.
constexpr uint32_t kFirstBuildWithoutOffset = 229;
// "Arm Security" is offered from this major version on.
constexpr uint32_t kFirstArmMajor = 13;
// The formatter-interface board on which the page has no modular formatter or offset.
constexpr uint8_t kFmtInterfaceBoardWithoutFormatter = 3;
// After switching to automatic detection the projector needs this long to measure.
constexpr int kAutoDetectSettleMs = 700;

// Serves three failures: with a suffix naming the half that broke when sending or receiving ends
// the pass early, and bare when just the filter query failed and the rest was read.
constexpr char kReadError[] = "An error occurred while retrieving the ACTIVE state !!";

// A row's position is the number that travels: OnActivePort sends the selected index, and the
// value in a reply is used as the index to select. "292-B" is row 2 and goes out as 2. Reordering
// rows, or inserting one in the middle, therefore changes what is sent.
const char* const kActivePortRows[] = {"Auto-Select", "292-A",  "292-B", "292-Dual",
                                       "DVI-EDID (A)", "DVI-A", "DVI-B", "DVI-Dual/Twin"};
// Used for both the A and the B port; row 0 to 3 is the protocol value in each direction.
const char* const k292Rows[] = {"4:2:2 Unpacked, 10 bits/color", "4:2:2 Packed, 12 bits/color",
                                "4:4:4 Packed, 10 bits/color", "4:4:4 Packed, 12 bits/color"};
// Nine rows for the values 0 to 8, passed unchanged both ways. A reply outside that range leaves
// the box without a selection.
const char* const k292DualRows[] = {"4:2:2 Unpacked, 10 bits, O/E Pixels", "4:2:2 Unpacked, 10 bits, O/E Lines",
                                    "4:2:2 Packed, 12 bits, O/E Pixels",   "4:2:2 Packed, 12 bits, O/E Lines",
                                    "4:4:4 Unpacked, 10 bits",             "4:4:4 Packed, 10 bits, Mixed",
                                    "4:4:4 Packed, 10 bits, O/E Pixels",   "4:4:4 Packed, 12 bits",
                                    "4:2:2 Unpacked, 10-bits, O/E Frames"};
const char* const kDviRows[] = {"8 bits/color, Unpacked", "10 bits/color, Packed", "12 bits/color, Packed"};
// This box is the exception to row equals value. Its twin rows 3 to 5 are converted by
// DviDualTwinRow when read and by the opposite sum in OnDviDualTwin when set, so a change to the
// rows has to reach both.
const char* const kDviDualTwinRows[] = {"Dual: 8 bits/color, Unpacked", "Dual: 10 bits/color, Packed",
                                        "Dual: 12 bits/color, Packed",  "Twin: 8 bits/color, Unpacked",
                                        "Twin: 10 bits/color, Packed",  "Twin: 12 bits/color, Packed"};
const char* const kProcessingPathRows[] = {"Cinema / Auto", "Non Cinema", "Cinema"};
// The row goes out as the command's third byte through SetDirectRow, so the order is fixed by the
// protocol here too.
const char* const kOrientationRows[] = {"Normal Front Projection", "Upside Down Rear Projection",
                                        "Normal Rear Projection", "Upside Down Front Projection"};
const char* const kFieldBitRows[] = {"Normal", "Invert"};
const char* const kPullDownRows[] = {"2:2 Pull-Down", "3:2 Pull-Down"};
const char* const kPullDownOffsetRows[] = {"Field 1", "Field 2", "Field 3", "Field 4", "Field 5"};
const char* const kResyncRows[] = {"Enable", "Disable"};
// The text reads m : n, so row 1, "2 : 1", is n 1 and m 2. The second group starts at m 2 because
// there is no row for n 2 with m 1. The order has to agree with both FrameRateFactors and
// FrameRateRow.
const char* const kFrameRateRows[] = {"1 : 1", "2 : 1", "3 : 1", "4 : 1", "5 : 1", "6 : 1",
                                      "2 : 2", "3 : 2", "4 : 2", "5 : 2", "6 : 2"};
// Each address takes two bits in the configuration byte. Four rows cover 0 to 3, with "None" as 3,
// so an address read from the projector has a row whatever its bits.
const char* const kI2cAddressRows[] = {"0x34", "0x36", "0x38", "None"};
// Each port's box lists the colours from a different start, so the same row means another colour
// in each: row 0 is Red on the first port, Green on the second and Blue on the third. Three rows
// leave the two-bit value 3 without a match, and Select then shows nothing.
const char* const kHubPortRows[3][3] = {{"Red", "Green", "Blue"}, {"Green", "Blue", "Red"}, {"Blue", "Red", "Green"}};

// The twin rows of the DVI dual/twin box travel as 16 to 18.
constexpr int kDviTwinRowFirst = 3;
constexpr int kDviTwinValueFirst = 0x10;

// N is deduced from the table, so a table can grow without a count to keep in step.
template <size_t N>
void Fill(CComboBox& box, const char* const (&rows)[N]) {
    // Emptying the box first keeps a second fill from doubling the rows, which would let a
    // selection go past the values the protocol knows.
    box.ResetContent();
    for (const char* row : rows) box.AddString(row);
}

// The row, or no selection for a value the box has no row for.
void Select(CComboBox& box, int row) { box.SetCurSel(row >= 0 && row < box.GetCount() ? row : -1); }

// Turns the protocol value into a row: 0 to 2 stay as they are, and 0x11 gives 17 - 16 + 3 = row
// 4. The gap from 3 to 15 and anything above 18 gives -1, which Select shows as no selection.
int DviDualTwinRow(int value) {
    if (value >= 0 && value < kDviTwinRowFirst) return value;
    if (value >= kDviTwinValueFirst && value < kDviTwinValueFirst + 3) return value - kDviTwinValueFirst + kDviTwinRowFirst;
    return -1;
}

// Rows 0-5 are n 1, m 1 to 6; rows 6-10 are n 2, m 2 to 6.
void FrameRateFactors(int row, int& n, int& m) {
    // Row 8 gives n 2 and m 4, shown as "4 : 2". The row is not checked here; SetThroughLibrary
    // has already turned away a box with no selection.
    n = row < 6 ? 1 : 2;
    m = row < 6 ? row + 1 : row - 4;
}
// The inverse of FrameRateFactors: n 2 and m 4 give row 8. A pair the box does not offer, such as
// n 2 with m 1, gives -1.
int FrameRateRow(int n, int m) {
    if (n == 1 && m >= 1 && m <= 6) return m - 1;
    if (n == 2 && m >= 2 && m <= 6) return m + 4;
    return -1;
}

// The replies of a pass that ended early are taken off the link (those that come in time) and
// whatever is left is dropped, so that the next exchange reads its own reply.
void DropRepliesDue(CCmd2Protocol& lib, int due) {
    // With no transport there is nothing to receive from or to flush.
    if (LinkTransport() == nullptr) return;
    // Stopping at the first reply that fails to come keeps the wait to about one timeout, instead
    // of one for each reply still due.
    for (CProjMsg late; due > 0; --due)
        if (lib.Receive(&late, kCmd2TimeoutMs, kCmd2ReplyPollMs, 0) != 1) break;
    LinkFlushInput(false);
}

}  // namespace

// The three LUT boxes share one handler because they travel in one byte. The I2C address and hub
// port boxes have no entry: choosing a row there sends nothing until the Set button is clicked.
BEGIN_MESSAGE_MAP(CSysConfig, CPropertyPage)
ON_CBN_SELCHANGE(IDC_SC_ACTIVE_PORT, &CSysConfig::OnActivePort)
ON_CBN_SELCHANGE(IDC_SC_292A, &CSysConfig::On292A)
ON_CBN_SELCHANGE(IDC_SC_292B, &CSysConfig::On292B)
ON_CBN_SELCHANGE(IDC_SC_292DUAL, &CSysConfig::On292Dual)
ON_CBN_SELCHANGE(IDC_SC_DVIA, &CSysConfig::OnDviA)
ON_CBN_SELCHANGE(IDC_SC_DVIB, &CSysConfig::OnDviB)
ON_CBN_SELCHANGE(IDC_SC_DVI_DUAL_TWIN, &CSysConfig::OnDviDualTwin)
ON_CBN_SELCHANGE(IDC_SC_PROCESSING_PATH, &CSysConfig::OnProcessingPath)
ON_CBN_SELCHANGE(IDC_SC_ORIENTATION, &CSysConfig::OnOrientation)
ON_CBN_SELCHANGE(IDC_SC_SMPTE_FIELD_BIT, &CSysConfig::OnSmpteFieldBit)
ON_CBN_SELCHANGE(IDC_SC_PULL_DOWN_SEQUENCE, &CSysConfig::OnPullDownSequence)
ON_CBN_SELCHANGE(IDC_SC_PULL_DOWN_OFFSET, &CSysConfig::OnPullDownOffset)
ON_CBN_SELCHANGE(IDC_SC_PULL_DOWN_RESYNC, &CSysConfig::OnPullDownResync)
ON_CBN_SELCHANGE(IDC_SC_FRAME_RATE, &CSysConfig::OnFrameRate)
ON_BN_CLICKED(IDC_SC_SCALER_BYPASS, &CSysConfig::OnScalerBypass)
ON_BN_CLICKED(IDC_SC_LUT_AL_BYPASS, &CSysConfig::OnLutBypass)
ON_BN_CLICKED(IDC_SC_LUT_DG_BYPASS, &CSysConfig::OnLutBypass)
ON_BN_CLICKED(IDC_SC_LUT_CLUT_BYPASS, &CSysConfig::OnLutBypass)
ON_BN_CLICKED(IDC_SC_MIRROR_PARK, &CSysConfig::OnMirrorPark)
ON_BN_CLICKED(IDC_SC_FREEZE, &CSysConfig::OnFreeze)
ON_BN_CLICKED(IDC_SC_BLANK, &CSysConfig::OnBlank)
ON_BN_CLICKED(IDC_SC_FILTER_DISABLE, &CSysConfig::OnFilterDisable)
ON_EN_KILLFOCUS(IDC_SC_VERTICAL_FREQUENCY, &CSysConfig::OnVerticalFrequencyDone)
ON_EN_KILLFOCUS(IDC_SC_FREQUENCY_OFFSET, &CSysConfig::OnFrequencyOffsetDone)
ON_BN_CLICKED(IDC_SC_GET_FREQUENCY, &CSysConfig::OnGetFrequency)
ON_BN_CLICKED(IDC_SC_SET_FORMATTER, &CSysConfig::OnSetFormatterConfig)
ON_BN_CLICKED(IDC_SC_RTC_TIME, &CSysConfig::OnRtcTime)
ON_BN_CLICKED(IDC_SC_SCALAR_CALIBRATION, &CSysConfig::OnScalarCalibration)
ON_BN_CLICKED(IDC_SC_3D_CONTROLS, &CSysConfig::On3dControls)
ON_BN_CLICKED(IDC_SC_TIMERS, &CSysConfig::OnTimers)
ON_BN_CLICKED(IDC_SC_GPIO, &CSysConfig::OnGpioSetup)
ON_BN_CLICKED(IDC_SC_ARM_SECURITY, &CSysConfig::OnArmSecurity)
END_MESSAGE_MAP()

CSysConfig::CSysConfig() : CPropertyPage(IDD_SYS_CONFIG) {}

void CSysConfig::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // The combo boxes are bound as controls, not as values. UpdateData therefore does not carry
    // their selections; the code reads them with GetCurSel and sets them with Select.
    DDX_Control(pDX, IDC_SC_ACTIVE_PORT, m_activePort);
    DDX_Control(pDX, IDC_SC_292A, m_292a);
    DDX_Control(pDX, IDC_SC_292B, m_292b);
    DDX_Control(pDX, IDC_SC_292DUAL, m_292dual);
    DDX_Control(pDX, IDC_SC_DVIA, m_dviA);
    DDX_Control(pDX, IDC_SC_DVIB, m_dviB);
    DDX_Control(pDX, IDC_SC_DVI_DUAL_TWIN, m_dviDualTwin);
    DDX_Control(pDX, IDC_SC_PROCESSING_PATH, m_processingPath);
    DDX_Control(pDX, IDC_SC_ORIENTATION, m_orientation);
    DDX_Control(pDX, IDC_SC_SMPTE_FIELD_BIT, m_smpteFieldBit);
    DDX_Control(pDX, IDC_SC_PULL_DOWN_SEQUENCE, m_pullDownSequence);
    DDX_Control(pDX, IDC_SC_PULL_DOWN_OFFSET, m_pullDownOffset);
    DDX_Control(pDX, IDC_SC_PULL_DOWN_RESYNC, m_pullDownResync);
    DDX_Control(pDX, IDC_SC_FRAME_RATE, m_frameRate);
    DDX_Control(pDX, IDC_SC_I2C_RED, m_i2cAddress[0]);
    DDX_Control(pDX, IDC_SC_I2C_GREEN, m_i2cAddress[1]);
    DDX_Control(pDX, IDC_SC_I2C_BLUE, m_i2cAddress[2]);
    DDX_Control(pDX, IDC_SC_HUB_PORT1, m_hubPort[0]);
    DDX_Control(pDX, IDC_SC_HUB_PORT2, m_hubPort[1]);
    DDX_Control(pDX, IDC_SC_HUB_PORT3, m_hubPort[2]);
    DDX_Control(pDX, IDC_SC_FILTER_DISABLE, m_filterDisableCheck);
    DDX_Control(pDX, IDC_SC_SET_FORMATTER, m_setFormatterButton);
    DDX_Control(pDX, IDC_SC_ARM_SECURITY, m_armSecurityButton);
    DDX_Control(pDX, IDC_SC_FORMATTER_GROUP, m_formatterGroup);
    // The eight label ids have to stay consecutive in the resources, since they are counted up
    // from the first.
    for (int i = 0; i < 8; ++i) DDX_Control(pDX, IDC_SC_FORMATTER_FIRST_LABEL + i, m_formatterLabels[i]);
    DDX_Control(pDX, IDC_SC_OFFSET_LABEL, m_offsetLabel);
    DDX_Control(pDX, IDC_SC_OFFSET_UNIT, m_offsetUnit);
    DDX_Control(pDX, IDC_SC_FREQUENCY_OFFSET, m_offsetEdit);
    DDX_Check(pDX, IDC_SC_SCALER_BYPASS, m_scalerBypass);
    DDX_Check(pDX, IDC_SC_LUT_AL_BYPASS, m_lutAlBypass);
    DDX_Check(pDX, IDC_SC_LUT_DG_BYPASS, m_lutDgBypass);
    DDX_Check(pDX, IDC_SC_LUT_CLUT_BYPASS, m_lutClutBypass);
    DDX_Check(pDX, IDC_SC_MIRROR_PARK, m_mirrorPark);
    DDX_Check(pDX, IDC_SC_FREEZE, m_freeze);
    DDX_Check(pDX, IDC_SC_BLANK, m_blank);
    DDX_Check(pDX, IDC_SC_FILTER_DISABLE, m_filterDisable);
    // The upper limit is the largest 16-bit word in hundredths, 65535 / 100. Zero is allowed and
    // asks for automatic detection.
    DDX_TextRange(pDX, IDC_SC_VERTICAL_FREQUENCY, m_verticalFrequency, 0, 655.35);
    // In hundredths this is -128 to 127, the range of a signed byte.
    DDX_TextRange(pDX, IDC_SC_FREQUENCY_OFFSET, m_frequencyOffset, -1.28, 1.27);
    DDX_Text(pDX, IDC_SC_CURRENT_FREQUENCY, m_currentFrequency);
    DDX_Text(pDX, IDC_SC_NATIVE_SIZE, m_nativeSize);
}

bool CSysConfig::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The boxes have to be filled before the first pass reads into them: Select compares a row
    // with the number of rows, so in an empty box each value would show as no selection.
    Fill(m_activePort, kActivePortRows);
    Fill(m_292a, k292Rows);
    Fill(m_292b, k292Rows);
    Fill(m_292dual, k292DualRows);
    Fill(m_dviA, kDviRows);
    Fill(m_dviB, kDviRows);
    Fill(m_dviDualTwin, kDviDualTwinRows);
    Fill(m_processingPath, kProcessingPathRows);
    Fill(m_orientation, kOrientationRows);
    Fill(m_smpteFieldBit, kFieldBitRows);
    Fill(m_pullDownSequence, kPullDownRows);
    Fill(m_pullDownOffset, kPullDownOffsetRows);
    Fill(m_pullDownResync, kResyncRows);
    Fill(m_frameRate, kFrameRateRows);
    for (CComboBox& box : m_i2cAddress) Fill(box, kI2cAddressRows);
    for (int i = 0; i < 3; ++i) Fill(m_hubPort[i], kHubPortRows[i]);
    // Nothing is sent to the formatter before a pass has filled its six boxes.
    m_setFormatterButton.EnableWindow(false);

    CCmd2Protocol* lib = g_pCmd2Protocol;
    uint32_t version = 0;
    // The top byte of the version is the major number, so 0x0D000000 and above shows the button.
    // If the query fails, the button stays as the dialog resource has it.
    if (lib != nullptr && lib->QueryArmMainAppVersion(version) == 0)
        m_armSecurityButton.ShowWindow((version >> 24) >= kFirstArmMajor ? SW_SHOW : SW_HIDE);
    uint8_t board = 0;
    // Hiding is decided once, here. Later passes still enable and disable these controls, but that
    // does not make them visible again.
    if (lib != nullptr && lib->GetFmtInterfaceBoardType(board) == kCmd2Ok && board == kFmtInterfaceBoardWithoutFormatter)
        ShowFormatterAndOffset(false);
    return true;
}

bool CSysConfig::OnSetActive() {
    // Each return to the page reads everything again, so changes made elsewhere in the meantime
    // show up.
    ReadActiveState();
    return CPropertyPage::OnSetActive();
}

bool CSysConfig::PreTranslateMessage(MSG* pMsg) {
    // Only Enter in a direct child of this page counts. The message still goes on to the base
    // class afterwards.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd->parent == GetSafeHwnd()) {
        // Enter applies the value while the edit keeps the focus. When the focus leaves later, the
        // same handler runs again, finds the value unchanged and sends nothing.
        if (pMsg->hwnd->id == IDC_SC_VERTICAL_FREQUENCY) OnVerticalFrequencyDone();
        else if (pMsg->hwnd->id == IDC_SC_FREQUENCY_OFFSET) OnFrequencyOffsetDone();
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// ---- the modular-formatter group ------------------------------------------------------------

void CSysConfig::EnableFormatterGroup(bool enable) {
    m_formatterGroupEnabled = enable;
    m_formatterGroup.EnableWindow(enable);
    for (CWnd& label : m_formatterLabels) label.EnableWindow(enable);
    for (CComboBox& box : m_i2cAddress) box.EnableWindow(enable);
    for (CComboBox& box : m_hubPort) box.EnableWindow(enable);
    // The button needs more than the group: m_formatterConfigRead is set only when a pass has left
    // a row in all six boxes. A formatter whose configuration is not queried therefore gets an
    // enabled group with the button off.
    m_setFormatterButton.EnableWindow(enable && m_formatterConfigRead);
}

void CSysConfig::ShowFormatterAndOffset(bool show) {
    // Visibility is kept apart from enabling, and the frequency offset goes with the formatter
    // because the same board lacks both.
    const int cmd = show ? SW_SHOW : SW_HIDE;
    m_formatterGroup.ShowWindow(cmd);
    for (CWnd& label : m_formatterLabels) label.ShowWindow(cmd);
    for (CComboBox& box : m_i2cAddress) box.ShowWindow(cmd);
    for (CComboBox& box : m_hubPort) box.ShowWindow(cmd);
    m_setFormatterButton.ShowWindow(cmd);
    m_offsetLabel.ShowWindow(cmd);
    m_offsetUnit.ShowWindow(cmd);
    m_offsetEdit.ShowWindow(cmd);
}

void CSysConfig::ShowFormatterConfig(uint8_t addresses, uint8_t ports) {
    for (int i = 0; i < 3; ++i) {
        // Two bits per box, the first box lowest. Addresses 0x24 is binary 10 01 00, so the boxes
        // get rows 0, 1 and 2: "0x34", "0x36" and "0x38".
        Select(m_i2cAddress[i], (addresses >> (2 * i)) & 3);
        Select(m_hubPort[i], (ports >> (2 * i)) & 3);
    }
}

bool CSysConfig::FormatterBytes(uint8_t& addresses, uint8_t& ports) {
    // Packs the boxes the way ShowFormatterConfig unpacks them: port rows 1, 0 and 2 give 1 | 0 <<
    // 2 | 2 << 4 = 0x21.
    addresses = ports = 0;
    for (int i = 0; i < 3; ++i) {
        const int address = m_i2cAddress[i].GetCurSel();
        const int port = m_hubPort[i].GetCurSel();
        // One box without a row makes the whole configuration unusable. The bytes may then be half
        // filled, so a caller has to test the result before using them.
        if (address < 0 || port < 0) return false;
        addresses = static_cast<uint8_t>(addresses | address << (2 * i));
        ports = static_cast<uint8_t>(ports | port << (2 * i));
    }
    return true;
}

// ---- reading --------------------------------------------------------------------------------

void CSysConfig::ReadActiveState() {
    // The progress window lasts until the function returns, so it covers the pass and the two
    // separate queries after it.
    CProgressIndicatorDlg progress(this);
    progress.SetRange(10);
    progress.SetText("Receiving Active State from Projector...");
    progress.SetPos(1);
    CCmd2Protocol* const lib = g_pCmd2Protocol;
    // With no protocol object the page keeps what it shows.
    if (lib == nullptr) return;

    uint32_t version = 0;
    // These two queries are finished before the pass starts, because their answers decide which
    // items go into it.
    const bool versionKnown = lib->QueryArmMainAppVersion(version) == 0;
    uint8_t formatterType = 0;
    // A failed query counts as type 0, which disables the whole group below.
    if (lib->GetFormatterType(formatterType) != kCmd2Ok) formatterType = 0;
    // Types 4 and 5 keep the group enabled, but their configuration is not asked for. Type 0 does
    // neither.
    const bool readFormatter = formatterType != 0 && formatterType != 4 && formatterType != 5;
    // The build number is the low word of the version. When the version is unknown the offset is
    // not asked for, and its edit keeps its value.
    const bool readOffset = versionKnown && (version & 0xFFFF) < kFirstBuildWithoutOffset;

    // The pass: each query and what its reply does to the page, in the order sent.
    struct Item {
        // Sending and reading are separate functions because all queries go out before the first
        // reply is taken. Replies are matched to queries by order alone, so both loops have to
        // walk the same list.
        std::function<int(int flushInput)> send;
        std::function<void()> read;
    };
    std::vector<Item> items;
    // Builds the item for a box whose row is the protocol value. The box is captured by reference
    // and the two member pointers by value, as the items run after this helper has returned. A
    // failed reply clears the selection, so no stale row is shown.
    auto combo = [&](CComboBox& box, auto send, auto read) {
        items.push_back({[lib, send](int f) { return (lib->*send)(f); }, [lib, read, &box] {
                             int value = 0;
                             Select(box, (lib->*read)(value) == kCmd2Ok ? value : -1);
                         }});
    };
    // The same for a check box, where any nonzero value counts as set. With keepOnFailure a failed
    // reply leaves the last known state; without it the box falls back to unchecked.
    auto check = [&](int& member, auto send, auto read, bool keepOnFailure) {
        items.push_back({[lib, send](int f) { return (lib->*send)(f); }, [lib, read, &member, keepOnFailure] {
                             int value = 0;
                             if ((lib->*read)(value) == kCmd2Ok) member = value != 0;
                             else if (!keepOnFailure) member = 0;
                         }});
    };
    // Set only by the port item, and tested after each read to end the pass.
    bool portReadFailed = false;
    // The port has to stay the first item: its failure is taken as a sign that the link gives no
    // usable replies, and the count of replies to drop relies on just one having been read.
    items.push_back({[lib](int f) { return lib->SendActiveDataPortSelect(f); }, [&] {
                         int value = 0;
                         const int result = lib->ReadActiveDataPortSelectReply(value);
                         if (result == kCmd2Ok) {
                             Select(m_activePort, value);
                             return;
                         }
                         m_activePort.SetCurSel(-1);
                         // A refusal for lack of privilege is still a proper reply, so the user is
                         // told and the pass goes on with the next item.
                         if (result == kCmd2NackAccess) {
                             AfxMessageBox("Invalid Access Privilege!!");
                             UpdateData(false);
                         } else {
                             portReadFailed = true;
                         }
                     }});
    combo(m_292a, &CCmd2Protocol::SendPort292ASource, &CCmd2Protocol::ReadPort292ASourceReply);
    combo(m_292b, &CCmd2Protocol::SendPort292BSource, &CCmd2Protocol::ReadPort292BSourceReply);
    combo(m_292dual, &CCmd2Protocol::SendPort292DualSource, &CCmd2Protocol::ReadPort292DualSourceReply);
    combo(m_dviA, &CCmd2Protocol::SendDviASourceTypeAndPacking, &CCmd2Protocol::ReadDviASourceTypeAndPackingReply);
    combo(m_dviB, &CCmd2Protocol::SendDviBSourceTypeAndPacking, &CCmd2Protocol::ReadDviBSourceTypeAndPackingReply);
    // Not built with combo, since the value has to pass through DviDualTwinRow first.
    items.push_back({[lib](int f) { return lib->SendDviDualTwinSourceTypeAndPacking(f); }, [&] {
                         int value = 0;
                         const int result = lib->ReadDviDualTwinSourceTypeAndPackingReply(value);
                         Select(m_dviDualTwin, result == kCmd2Ok ? DviDualTwinRow(value) : -1);
                     }});
    combo(m_processingPath, &CCmd2Protocol::SendProcessingPathSelect, &CCmd2Protocol::ReadProcessingPathSelectReply);
    check(m_scalerBypass, &CCmd2Protocol::SendImageScalerBypass, &CCmd2Protocol::ReadImageScalerBypassReply, false);
    combo(m_smpteFieldBit, &CCmd2Protocol::SendSmpteFieldBit, &CCmd2Protocol::ReadSmpteFieldBitReply);
    combo(m_pullDownSequence, &CCmd2Protocol::SendPullDown32Enable, &CCmd2Protocol::ReadPullDown32EnableReply);
    combo(m_pullDownOffset, &CCmd2Protocol::SendPullDownOffset, &CCmd2Protocol::ReadPullDownOffsetReply);
    combo(m_pullDownResync, &CCmd2Protocol::SendPullDownResynchronization,
          &CCmd2Protocol::ReadPullDownResynchronizationReply);
    check(m_freeze, &CCmd2Protocol::SendImageFreezeEnable, &CCmd2Protocol::ReadImageFreezeEnableReply, false);
    // One reply fills three check boxes, one bit each: flags 5 sets the first and the third. A
    // failed reply leaves all three as they were.
    items.push_back({[lib](int f) { return lib->SendLutBypass(f); }, [&] {
                         int flags = 0;
                         if (lib->ReadLutBypassReply(flags) != kCmd2Ok) return;
                         m_lutAlBypass = (flags & 1) != 0;
                         m_lutDgBypass = (flags & 2) != 0;
                         m_lutClutBypass = (flags & 4) != 0;
                     }});
    combo(m_orientation, &CCmd2Protocol::SendImageOrientationSelect, &CCmd2Protocol::ReadImageOrientationSelectReply);
    // The item is added only for a formatter that is queried, so no reply is expected for a
    // question that was not sent.
    if (readFormatter)
        items.push_back({[lib](int f) { return lib->SendModularFormatterConfiguration(f); }, [&] {
                             uint8_t addresses = 0, ports = 0;
                             if (lib->ReadModularFormatterConfigurationReply(addresses, ports) == kCmd2Ok) {
                                 ShowFormatterConfig(addresses, ports);
                             } else {
                                 for (CComboBox& box : m_i2cAddress) box.SetCurSel(-1);
                                 for (CComboBox& box : m_hubPort) box.SetCurSel(-1);
                             }
                             uint8_t a = 0, p = 0;
                             // The bytes are thrown away; only whether all six boxes have a row
                             // matters. A port value of 3 reads without an error but has no row,
                             // and the Set button then stays off.
                             m_formatterConfigRead = FormatterBytes(a, p);
                         }});
    // The size is only shown, so a failure needs no more than a placeholder text.
    items.push_back({[lib](int f) { return lib->SendNativeArraySize(f); }, [&] {
                         uint16_t width = 0, height = 0;
                         m_nativeSize = lib->ReadNativeArraySizeReply(width, height) == kCmd2Ok
                                            ? StrPrintf("%d x %d", width, height)
                                            : std::string("???");
                     }});
    check(m_mirrorPark, &CCmd2Protocol::SendMirrorPark, &CCmd2Protocol::ReadMirrorParkReply, true);
    check(m_blank, &CCmd2Protocol::SendBlankImage, &CCmd2Protocol::ReadBlankImageReply, true);
    if (readOffset)
        items.push_back({[lib](int f) { return lib->SendVerticalFrequencyOffset(f); }, [&] {
                             int offset = 0;
                             // The reply is in hundredths: -25 becomes -0.25.
                             m_frequencyOffset =
                                 lib->ReadVerticalFrequencyOffsetReply(offset) == kCmd2Ok ? offset / 100.0f : 0.0f;
                         }});
    bool filterError = false;
    items.push_back({[lib](int f) { return lib->SendImageFilterDisable(f); }, [&] {
                         int value = 0;
                         const int result = lib->ReadImageFilterDisableReply(value);
                         // Enabled again on each pass, so a refusal in an earlier one does not
                         // last when the projector now accepts the query.
                         m_filterDisableCheck.EnableWindow(true);
                         if (result == kCmd2Ok) {
                             m_filterDisable = value != 0;
                         } else if (result == kCmd2NackAccess || result == kCmd2NackFunction) {
                             m_filterDisable = 0;
                             m_filterDisableCheck.EnableWindow(false);
                         } else {
                             filterError = true;
                         }
                     }});

    // A pass that does not fill the formatter's boxes leaves its button off.
    m_formatterConfigRead = false;
    EnableFormatterGroup(formatterType != 0);

    int sent = 0;
    for (const Item& item : items) {
        // Only the first query may flush old input. A flush by a later one could throw away
        // replies to the queries already sent.
        if (item.send(sent == 0 ? 1 : 0) != kCmd2Ok) {
            // As many replies are due as queries went out: if the fourth send fails, three are
            // taken off the link.
            DropRepliesDue(*lib, sent);
            AfxMessageBox(std::string(kReadError) + " (send requests failed)");
            UpdateData(false);
            return;
        }
        ++sent;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].read();
        if (portReadFailed) {
            // The port's own reply is the one already dealt with, hence one less than the number
            // of items.
            DropRepliesDue(*lib, static_cast<int>(items.size() - 1));
            AfxMessageBox(std::string(kReadError) + " (receive failed)");
            UpdateData(false);
            return;
        }
        // Check boxes and texts change only as members while a reply is read; this shows them one
        // by one as the replies come in.
        UpdateData(false);
    }
    // Called a second time because the pass may have set m_formatterConfigRead, which decides the
    // Set button. The early returns above skip this and leave the button off.
    EnableFormatterGroup(formatterType != 0);

    // These two are whole exchanges of their own, so they have to wait until the replies of the
    // pass have all been read.
    ReadFrameRateMultiplication();
    ReadVerticalFrequency();
    if (filterError) AfxMessageBox(kReadError);
    UpdateData(false);
}

void CSysConfig::ReadFrameRateMultiplication() {
    int n = 0, m = 0;
    const bool ok = g_pCmd2Protocol != nullptr && g_pCmd2Protocol->QueryFrameRateMultiplication(n, m) == kCmd2Ok;
    // A failed query and a pair without a row both end as no selection.
    Select(m_frameRate, ok ? FrameRateRow(n, m) : -1);
}

void CSysConfig::ReadVerticalFrequency() {
    bool automatic = false;
    uint16_t setting = 0, measured = 0;
    if (g_pCmd2Protocol != nullptr &&
        g_pCmd2Protocol->QueryVerticalFrequency(automatic, setting, measured) == kCmd2Ok) {
        // Both words are in hundredths: 5994 shows as 59.94. The setting goes to the edit, the
        // measured value to the read-only text.
        m_verticalFrequency = setting / 100.0f;
        m_currentFrequency = StrPrintf("%.2f", measured / 100.0);
    } else {
        // Clearing the member also resets what OnVerticalFrequencyDone compares with, so a
        // frequency typed next counts as a change.
        m_verticalFrequency = 0;
        m_currentFrequency = "???";
    }
    // This writes all exchanged members to their controls, not just the two frequencies.
    UpdateData(false);
}

// ---- settings -------------------------------------------------------------------------------

bool CSysConfig::SendDirectSetting(uint8_t cmd2, const char* name, uint8_t cmd3, const uint8_t* data, size_t length) {
    // For settings sent as a bare command: the caller gives the command, its third byte and any
    // data. A missing protocol object counts as a refusal.
    const Cmd2Op op{.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F,
                    .status = Cmd2Status::F, .success = Cmd2Success::CommandSucceeded};
    return g_pCmd2Protocol != nullptr && g_pCmd2Protocol->Execute(op, cmd3, data, length) == kCmd2Ok;
}

void CSysConfig::SetThroughLibrary(CComboBox& box, const std::function<int(int row)>& set) {
    const int row = box.GetCurSel();
    // Without a selection there is no value to send.
    if (row < 0 || g_pCmd2Protocol == nullptr) return;
    if (set(row) == kCmd2Ok) return;
    // The refused row is taken away before the new pass, so it does not stay on show if that pass
    // ends before reaching this box.
    box.SetCurSel(-1);
    ReadActiveState();
}

void CSysConfig::SetDirectRow(CComboBox& box, uint8_t cmd2, const char* name) {
    const int row = box.GetCurSel();
    if (row < 0) return;
    // The row itself is the third command byte and no data follows.
    if (SendDirectSetting(cmd2, name, static_cast<uint8_t>(row))) return;
    box.SetCurSel(-1);
    ReadActiveState();
}

void CSysConfig::SetDirectCheck(uint8_t cmd2, const char* name, uint8_t cmd3, const uint8_t* data, size_t length) {
    // Unlike the combo boxes, a refused check box is not reset first; the new pass puts the
    // projector's state into its member.
    if (!SendDirectSetting(cmd2, name, cmd3, data, length)) ReadActiveState();
}

void CSysConfig::OnActivePort() {
    SetThroughLibrary(m_activePort, [](int row) { return g_pCmd2Protocol->SetActiveDataPortSelect(row); });
}
void CSysConfig::On292A() {
    SetThroughLibrary(m_292a, [](int row) { return g_pCmd2Protocol->SetPort292ASource(row); });
}
void CSysConfig::On292B() {
    SetThroughLibrary(m_292b, [](int row) { return g_pCmd2Protocol->SetPort292BSource(row); });
}
void CSysConfig::On292Dual() {
    SetThroughLibrary(m_292dual, [](int row) { return g_pCmd2Protocol->SetPort292DualSource(row); });
}
void CSysConfig::OnDviA() {
    SetThroughLibrary(m_dviA, [](int row) { return g_pCmd2Protocol->SetDviASourceTypeAndPacking(row); });
}
void CSysConfig::OnDviB() {
    SetThroughLibrary(m_dviB, [](int row) { return g_pCmd2Protocol->SetDviBSourceTypeAndPacking(row); });
}
void CSysConfig::OnDviDualTwin() {
    SetThroughLibrary(m_dviDualTwin, [](int row) {
        // The opposite of DviDualTwinRow: row 4 goes out as 4 - 3 + 16 = 0x11.
        const int value = row < kDviTwinRowFirst ? row : row - kDviTwinRowFirst + kDviTwinValueFirst;
        return g_pCmd2Protocol->SetDviDualTwinSourceTypeAndPacking(value);
    });
}
void CSysConfig::OnProcessingPath() {
    SetThroughLibrary(m_processingPath, [this](int row) {
        // The window lives inside the function passed on, so it is gone before a refusal makes
        // ReadActiveState open its own.
        CProgressIndicatorDlg progress(this);
        progress.SetRange(10);
        progress.SetText("Changing Processing Path...");
        progress.SetPos(1);
        return g_pCmd2Protocol->SetProcessingPathSelect(row);
    });
}

void CSysConfig::OnOrientation() { SetDirectRow(m_orientation, CMD2_IMAGE_ORIENTATION_SELECT, "CMD2_IMAGE_ORIENTATION_SELECT"); }
void CSysConfig::OnSmpteFieldBit() { SetDirectRow(m_smpteFieldBit, CMD2_SMPTE_FIELD_BIT, "CMD2_SMPTE_FIELD_BIT"); }
void CSysConfig::OnPullDownSequence() {
    SetDirectRow(m_pullDownSequence, CMD2_PULL_DOWN_3_2_ENABLE, "CMD2_PULL_DOWN_3_2_ENABLE");
}
void CSysConfig::OnPullDownOffset() { SetDirectRow(m_pullDownOffset, CMD2_PULL_DOWN_OFFSET, "CMD2_PULL_DOWN_OFFSET"); }
void CSysConfig::OnPullDownResync() {
    SetDirectRow(m_pullDownResync, CMD2_PULL_DOWN_RESYNCHRONIZATION, "CMD2_PULL_DOWN_RESYNCHRONIZATION");
}

void CSysConfig::OnFrameRate() {
    SetThroughLibrary(m_frameRate, [](int row) {
        int n = 0, m = 0;
        // The box holds one row, but the command takes the two factors apart: row 7, "3 : 2", is
        // sent as n 2 and m 3.
        FrameRateFactors(row, n, m);
        return g_pCmd2Protocol->SetFrameRateMultiplication(n, m);
    });
}

void CSysConfig::OnScalerBypass() {
    // UpdateData brings the click from the control into the member; when it fails, for example on
    // a number out of range in an edit, nothing is sent.
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return;
    if (g_pCmd2Protocol->SetImageScalerBypass(m_scalerBypass) != kCmd2Ok) ReadActiveState();
}

void CSysConfig::OnFilterDisable() {
    if (!UpdateData(true) || g_pCmd2Protocol == nullptr) return;
    if (g_pCmd2Protocol->SetImageFilterDisable(m_filterDisable) != kCmd2Ok) ReadActiveState();
}

void CSysConfig::OnLutBypass() {
    if (!UpdateData(true)) return;
    // All three bits are sent whichever box was clicked, since the byte replaces the whole
    // setting. First and third checked give 1 | 4 = 5, the layout the LutBypass reply is read
    // with.
    const uint8_t flags = static_cast<uint8_t>((m_lutAlBypass ? 1 : 0) | (m_lutDgBypass ? 2 : 0) | (m_lutClutBypass ? 4 : 0));
    SetDirectCheck(CMD2_LUT_BYPASS, "CMD2_LUT_BYPASS", 0, &flags, 1);
}

void CSysConfig::OnMirrorPark() {
    if (!UpdateData(true)) return;
    // The projector parks the mirror on 0.
    SetDirectCheck(CMD2_MIRROR_PARK, "CMD2_MIRROR_PARK", m_mirrorPark ? 0 : 1);
}

void CSysConfig::OnFreeze() {
    if (!UpdateData(true)) return;
    SetDirectCheck(CMD2_IMAGE_FREEZE_ENABLE, "CMD2_IMAGE_FREEZE_ENABLE", m_freeze ? 1 : 0);
}

void CSysConfig::OnBlank() {
    if (!UpdateData(true)) return;
    const uint8_t zero = 0;
    SetDirectCheck(CMD2_BLANK_IMAGE, "CMD2_BLANK_IMAGE", m_blank ? 1 : 0, &zero, 1);
}

void CSysConfig::OnVerticalFrequencyDone() {
    // The old value has to be taken before UpdateData overwrites the member. The comparison keeps
    // a mere pass of the focus through the edit from sending anything.
    const float before = m_verticalFrequency;
    if (!UpdateData(true) || m_verticalFrequency == before || g_pCmd2Protocol == nullptr) return;
    const bool automatic = m_verticalFrequency == 0;
    // Adding 0.5 rounds to the nearest hundredth. 59.94 is held as a float slightly below that,
    // and cutting off the product would send 5993 instead of 5994.
    const int hundredths = static_cast<int>(static_cast<double>(m_verticalFrequency) * 100 + 0.5);
    if (g_pCmd2Protocol->SetVerticalFrequency(automatic, hundredths) != kCmd2Ok) {
        ReadActiveState();
        return;
    }
    // Reading at once could show a measurement from before the switch; a fixed frequency needs no
    // such wait.
    if (automatic) LinkClock().Sleep(kAutoDetectSettleMs);
    // Shows the setting as the projector took it, along with the newly measured frequency.
    ReadVerticalFrequency();
}

void CSysConfig::OnFrequencyOffsetDone() {
    const float before = m_frequencyOffset;
    if (!UpdateData(true) || m_frequencyOffset == before || g_pCmd2Protocol == nullptr) return;
    // The floor is needed for negative offsets: -0.05 gives -5 + 0.5 = -4.5, which floors to -5,
    // while a plain cast would cut it to -4.
    const int offset = static_cast<int>(std::floor(static_cast<double>(m_frequencyOffset) * 100 + 0.5));
    if (g_pCmd2Protocol->SetVerticalFrequencyOffset(offset) != kCmd2Ok) ReadActiveState();
}

void CSysConfig::OnGetFrequency() { ReadVerticalFrequency(); }

void CSysConfig::OnSetFormatterConfig() {
    uint8_t addresses = 0, ports = 0;
    // Only a configuration every box of which holds a row goes to the formatter.
    if (!FormatterBytes(addresses, ports) || g_pCmd2Protocol == nullptr) return;
    // The result is not looked at because the pass that follows shows what the projector holds,
    // whether it took the configuration or refused it.
    g_pCmd2Protocol->SetModularFormatterConfiguration(addresses, ports);
    ReadActiveState();
}

// ---- the dialogs and the security enclosure -------------------------------------------------

// Nothing is read again after these dialogs: none changes what the page shows.
void CSysConfig::OnRtcTime() {
    CRtcTimeDlg dlg(this);
    dlg.DoModal();
}

void CSysConfig::OnScalarCalibration() {
    CScalarCalibrationDlg dlg(this);
    dlg.DoModal();
}

void CSysConfig::OnTimers() {
    CTimersDlg dlg(this);
    dlg.DoModal();
}

void CSysConfig::On3dControls() {
    C3DControlDlg dlg(this);
    dlg.DoModal();
}

void CSysConfig::OnGpioSetup() {
    CGpioSetupDlg dlg(this);
    dlg.DoModal();
}

void CSysConfig::OnArmSecurity() {
    // Starts as neither 0 nor 1, so a missing protocol object ends in the message that the
    // enclosure did not arm.
    int result = -1;
    {
        // The inner block closes the progress window before the message box opens. ArmTamperSystem
        // is handed the window, so it has to outlive that call.
        CProgressIndicatorDlg progress(this);
        if (g_pCmd2Protocol != nullptr) result = g_pCmd2Protocol->ArmTamperSystem(&progress);
    }
    if (result == 0) AfxMessageBox("Security enclosure successfully armed", MB_ICONINFORMATION);
    else if (result == 1) AfxMessageBox("Security enclosure not armed.");
    else AfxMessageBox("Security enclosure did NOT arm.\nCheck System Log for reason.", MB_ICONEXCLAMATION);
}
