// The Test page. The refresh keeps all its queries in flight and reads the replies in the order
// sent; the older overlay controls build their own messages.
#include "display/test_page.h"

#include <iterator>

#include "display/self_test_dlg.h"
#include "files/certificate_dlg.h"
#include "files/le_keys_dlg.h"
#include "files/file_pickers.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"
#include "platform/format.h"

namespace {

// Drives the projector's test pattern and, on older builds, its overlay settings, with the page's
// controls as both input and display. Activation and each pattern change end in RefreshPage, which
// asks for the version, sends the queries that suit it and copies the replies into members;
// UpdateData then moves members to controls. Handlers go the other way: they pull and range-check
// the fields, pack them into bytes and hand them to Execute with one of the command descriptors
// below. Overlay handlers do not read the page again, so a refused combo box choice is cleared on
// the spot.
constexpr uint32_t kLastOverlayBuild = 228;
constexpr int kDirectoryTga = 14;
constexpr uint8_t kCmd2CompositeControl = 0x50;
constexpr uint8_t kCmd2FadeA = 0x51;
constexpr uint8_t kCmd2FadeB = 0x52;
constexpr uint8_t kCmd2DisplayRectangle = 0x55;
constexpr uint8_t kCmd2ViewPortControl = 0x8D;
constexpr uint8_t kCmd2OverlayFrameBufferControl = 0x8E;
// Byte 0 of the display rectangle: the plane in bit 0, the mode in bits 1-4, bit 5 when the
// colour is not pre-multiplied.
constexpr uint8_t kRectNotPreMultiplied = 0x20;

// The designated initializers must stay in the member order of Cmd2Op, and a field left out takes
// that struct's default.
constexpr Cmd2Op kCompositeSet{.name = "CMD2_COMPOSITE_CONTROL", .cmd2 = kCmd2CompositeControl,
                               .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                               .success = Cmd2Success::CommandSucceeded};
constexpr Cmd2Op kRectangleSet{.name = "CMD2_DISPLAY_RECTANGLE", .cmd2 = kCmd2DisplayRectangle,
                               .kind = Cmd2Kind::Set, .status = Cmd2Status::P2, .success = Cmd2Success::Completed};
// A fade's value is its reply's first byte; any other acknowledgement of a set is invalid.
constexpr Cmd2Op kFadeQuery[2] = {
    {.name = "CMD2_FADE_A", .cmd2 = kCmd2FadeA, .wording = Cmd2Wording::F, .length = LengthRule::AtLeast,
     .lengthValue = 1},
    {.name = "CMD2_FADE_B", .cmd2 = kCmd2FadeB, .wording = Cmd2Wording::F, .length = LengthRule::AtLeast,
     .lengthValue = 1},
};
// Indexed by plane like kFadeQuery, and using the same two command codes; the kind is what turns
// the query into a set.
constexpr Cmd2Op kFadeSet[2] = {
    {.name = "CMD2_FADE_A", .cmd2 = kCmd2FadeA, .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F,
     .success = Cmd2Success::Completed},
    {.name = "CMD2_FADE_B", .cmd2 = kCmd2FadeB, .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F,
     .success = Cmd2Success::Completed},
};
// One descriptor serves both planes because the plane is passed as Execute's second argument,
// while the fades have a command code per plane and so need arrays.
constexpr Cmd2Op kViewPortSet{.name = "CMD2_VIEW_PORT_CONTROL", .cmd2 = kCmd2ViewPortControl,
                              .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                              .success = Cmd2Success::CommandSucceeded};
constexpr Cmd2Op kFrameBufferSet{.name = "CMD2_OVERLAY_FRAME_BUFFER_CONTROL", .cmd2 = kCmd2OverlayFrameBufferControl,
                                 .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                                 .success = Cmd2Success::CommandSucceeded};

// The position in the list is the mode value itself: it is sent as the combo box index and set
// from the reply as an index, so "Plane A over Plane B" is 9. The reserved entries must stay, or
// the modes after them would shift.
constexpr const char* kCompositingModes[16] = {
    "Clear", "Plane A", "Plane A out Plane B", "Plane A in Plane B", "Plane B", "Plane A plus Plane B",
    "Plane B over Plane A", "Reserved (0x07)", "Plane B out Plane A", "Plane A over Plane B",
    "Plane A xor Plane B", "Plane A atop Plane B", "Plane B in Plane A", "Reserved (0x0d)",
    "Plane B atop Plane A", "Reserved (0x0f)",
};
// Here too the index is the value sent, placed in bits 1-4 of the rectangle's first byte.
constexpr const char* kRectangleModes[16] = {
    "Clear", "Rectangle", "Rectangle out Existing", "Rectangle in Existing", "Existing",
    "Rectangle plus Existing", "Existing over Rectangle", "Reserved (0x07)", "Existing out Rectangle",
    "Rectangle over Existing", "Rectangle xor Existing", "Rectangle atop Existing", "Existing in Rectangle",
    "Reserved (0x0d)", "Existing atop Rectangle", "Reserved (0x0f)",
};
constexpr const char* kPlanes[2] = {"Plane A", "Plane B"};
constexpr const char* kFrameBufferModes[4] = {"Normal", "Roll", "Scroll", "Disabled"};

// An overlay control missing from this list would stay visible on builds that lack the overlay
// commands; static labels are covered by their id range in ShowOverlayArea instead.
constexpr int kOverlayControls[] = {
    IDC_TEST_OVERLAY_NOTE,      IDC_TEST_COMPOSITING,       IDC_TEST_RECT_MODE,          IDC_TEST_RECT_PLANE,
    IDC_TEST_PRE_MULTIPLIED,    IDC_TEST_RECT_GREEN,        IDC_TEST_RECT_RED,           IDC_TEST_RECT_BLUE,
    IDC_TEST_RECT_ALPHA,        IDC_TEST_RECT_FIRST_COLUMN, IDC_TEST_RECT_FIRST_ROW,     IDC_TEST_RECT_LAST_COLUMN,
    IDC_TEST_RECT_LAST_ROW,     IDC_TEST_DISPLAY_RECTANGLE, IDC_TEST_FADE_A_GET,         IDC_TEST_FADE_A_SET,
    IDC_TEST_FADE_A_VALUE,      IDC_TEST_FADE_A_DURATION,   IDC_TEST_FADE_B_VALUE,       IDC_TEST_FADE_B_DURATION,
    IDC_TEST_FADE_B_GET,        IDC_TEST_FADE_B_SET,        IDC_TEST_VIEW_PORT_A_COLUMN, IDC_TEST_VIEW_PORT_A_ROW,
    IDC_TEST_FRAME_BUFFER_A,    IDC_TEST_VIEW_PORT_B_COLUMN, IDC_TEST_VIEW_PORT_B_ROW,   IDC_TEST_FRAME_BUFFER_B,
};

// These four tables are indexed by plane, 0 for A and 1 for B, so that the exchange and the fade
// handlers can share one piece of code for both planes.
constexpr int kFadeValueIds[2] = {IDC_TEST_FADE_A_VALUE, IDC_TEST_FADE_B_VALUE};
constexpr int kFadeDurationIds[2] = {IDC_TEST_FADE_A_DURATION, IDC_TEST_FADE_B_DURATION};
constexpr int kViewPortColumnIds[2] = {IDC_TEST_VIEW_PORT_A_COLUMN, IDC_TEST_VIEW_PORT_B_COLUMN};
constexpr int kViewPortRowIds[2] = {IDC_TEST_VIEW_PORT_A_ROW, IDC_TEST_VIEW_PORT_B_ROW};

// Appends the low byte first: 300 (0x012C) becomes 2C 01. Bits above 16 are dropped, so callers
// rely on the range checks of the exchange to keep values within 0 to 65535.
void AppendWord(std::string& data, int value) {
    data.push_back(static_cast<char>(value & 0xFF));
    data.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The replies still due after a failed read of a pipeline would be taken for the answers of the
// next exchange: they are waited for and dropped.
void DropRepliesDue(int count) {
    for (int i = 0; i < count && LinkType() != LINK_NONE; ++i) {
        CProjMsg stale;
        // The first receive that brings no message ends the loop, so a silent projector costs one
        // timeout and not one for each reply due.
        if (LinkReceive(&stale, kCmd2TimeoutMs, 0, false) != 1) break;
    }
    LinkFlushInput(false);
}

// The result is tested before the mode, since after a failed read the mode, frequency and name
// carry no answer. Mode 0x01 at 59.94 with the name "grid.tga" gives "Test Pattern ON (59.94 Hz)"
// and the name on the next line.
std::string PatternText(int result, int mode, float frequencyHz, const std::string& name) {
    if (result != kCmd2Ok) return "?";
    const double hz = frequencyHz;
    switch (mode) {
    case 0x00: return "Test Pattern OFF";
    // The name is appended after formatting, not put into the format string, so a percent sign in
    // a file name stays plain text.
    case 0x01: return StrPrintf("Test Pattern ON (%.2f Hz)\r\n", hz) + name;
    case 0x11: return StrPrintf("Test Pattern ON (%.2f Hz)\r\nAlternating Checkerboard", hz);
    case 0x20: return StrPrintf("Calibration Test Pattern ON (%.2f Hz)\r\nUncorrected Green", hz);
    case 0x21: return StrPrintf("Calibration Test Pattern ON (%.2f Hz)\r\nUncorrected Red", hz);
    case 0x22: return StrPrintf("Calibration Test Pattern ON (%.2f Hz)\r\nUncorrected Blue", hz);
    case 0x23: return StrPrintf("Calibration Test Pattern ON (%.2f Hz)\r\nUncorrected White", hz);
    case 0x24: return StrPrintf("Calibration Test Pattern ON (%.2f Hz)\r\nUncorrected Black", hz);
    default: return "Unknown State ??";
    }
}

}  // namespace

// The edits act when they lose the focus, not on each keystroke, so a half-typed number is not
// sent.
BEGIN_MESSAGE_MAP(CTest, CPropertyPage)
ON_BN_CLICKED(IDC_TEST_SELECT_PATTERN, &CTest::OnSelectTestPattern)
ON_BN_CLICKED(IDC_TEST_PATTERN_OFF, &CTest::OnTestPatternOff)
ON_BN_CLICKED(IDC_TEST_CHECKERBOARD, &CTest::OnCheckerboard)
ON_EN_KILLFOCUS(IDC_TEST_FREQUENCY, &CTest::OnFrequencyDone)
ON_BN_CLICKED(IDC_TEST_DISPLAY_RECTANGLE, &CTest::OnDisplayRectangle)
ON_CBN_SELCHANGE(IDC_TEST_COMPOSITING, &CTest::OnCompositingChange)
ON_BN_CLICKED(IDC_TEST_FADE_A_GET, &CTest::OnGetFadeA)
ON_BN_CLICKED(IDC_TEST_FADE_A_SET, &CTest::OnSetFadeA)
ON_BN_CLICKED(IDC_TEST_FADE_B_GET, &CTest::OnGetFadeB)
ON_BN_CLICKED(IDC_TEST_FADE_B_SET, &CTest::OnSetFadeB)
ON_EN_KILLFOCUS(IDC_TEST_VIEW_PORT_A_COLUMN, &CTest::OnViewPortAColumnDone)
ON_EN_KILLFOCUS(IDC_TEST_VIEW_PORT_A_ROW, &CTest::OnViewPortARowDone)
ON_EN_KILLFOCUS(IDC_TEST_VIEW_PORT_B_COLUMN, &CTest::OnViewPortBColumnDone)
ON_EN_KILLFOCUS(IDC_TEST_VIEW_PORT_B_ROW, &CTest::OnViewPortBRowDone)
ON_CBN_SELCHANGE(IDC_TEST_FRAME_BUFFER_A, &CTest::OnFrameBufferAChange)
ON_CBN_SELCHANGE(IDC_TEST_FRAME_BUFFER_B, &CTest::OnFrameBufferBChange)
ON_BN_CLICKED(IDC_TEST_SELF_TESTS, &CTest::OnSelfTests)
ON_BN_CLICKED(IDC_TEST_LE_KEYS, &CTest::OnLeKeys)
ON_BN_CLICKED(IDC_TEST_CERTIFICATES, &CTest::OnCertificates)
END_MESSAGE_MAP()

CTest::CTest() : CPropertyPage(IDD_TEST) {}
CTest::~CTest() = default;

// UpdateData runs this for the whole page in both directions. A handler that stops when
// UpdateData(true) fails is therefore held up by an out-of-range value in any field here, even one
// it does not send.
void CTest::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEST_FRAME_BUFFER_B, m_frameBufferB);
    DDX_Control(pDX, IDC_TEST_FRAME_BUFFER_A, m_frameBufferA);
    DDX_Control(pDX, IDC_TEST_COMPOSITING, m_compositing);
    DDX_Control(pDX, IDC_TEST_RECT_PLANE, m_rectPlane);
    DDX_Control(pDX, IDC_TEST_RECT_MODE, m_rectMode);
    DDX_Check(pDX, IDC_TEST_PRE_MULTIPLIED, m_preMultiplied);
    DDX_TextRange(pDX, IDC_TEST_RECT_ALPHA, m_rectAlpha, 0, 255);
    DDX_TextRange(pDX, IDC_TEST_RECT_BLUE, m_rectBlue, 0, 255);
    DDX_TextRange(pDX, IDC_TEST_RECT_GREEN, m_rectGreen, 0, 255);
    DDX_TextRange(pDX, IDC_TEST_RECT_RED, m_rectRed, 0, 255);
    for (int plane = 0; plane < 2; ++plane) {
        DDX_TextRange(pDX, kFadeValueIds[plane], m_fadeValue[plane], 0, 255);
        DDX_TextRange(pDX, kFadeDurationIds[plane], m_fadeDuration[plane], 0, 65535);
    }
    DDX_TextRange(pDX, IDC_TEST_RECT_FIRST_COLUMN, m_rectFirstColumn, 0, 65535);
    DDX_TextRange(pDX, IDC_TEST_RECT_FIRST_ROW, m_rectFirstRow, 0, 65535);
    DDX_TextRange(pDX, IDC_TEST_RECT_LAST_COLUMN, m_rectLastColumn, 0, 65535);
    DDX_TextRange(pDX, IDC_TEST_RECT_LAST_ROW, m_rectLastRow, 0, 65535);
    DDX_Text(pDX, IDC_TEST_PATTERN_STATUS, m_patternStatus);
    for (int plane = 0; plane < 2; ++plane) {
        // These limits are tighter than the 16-bit words that carry the values in SetViewPort.
        DDX_TextRange(pDX, kViewPortColumnIds[plane], m_viewPortColumn[plane], 0, 2047);
        DDX_TextRange(pDX, kViewPortRowIds[plane], m_viewPortRow[plane], 0, 1637);
    }
    DDX_Check(pDX, IDC_TEST_OVERLAY_CURRENT, m_overlayCurrent);
    DDX_TextRange(pDX, IDC_TEST_FREQUENCY, m_frequency, 0, 655.35);
}

// The base call comes first because it attaches the combo box members to their controls; strings
// can be added only after that. The lists are filled once here, and RefreshPage later only selects
// among them.
bool CTest::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (const char* text : kCompositingModes) m_compositing.AddString(text);
    for (const char* text : kRectangleModes) m_rectMode.AddString(text);
    for (const char* text : kPlanes) m_rectPlane.AddString(text);
    for (const char* text : kFrameBufferModes) {
        m_frameBufferA.AddString(text);
        m_frameBufferB.AddString(text);
    }
    m_overlayCurrent = 1;
    UpdateData(false);
    return true;
}

bool CTest::OnSetActive() {
    RefreshPage();
    return CPropertyPage::OnSetActive();
}

// Only Enter in a direct child of the page counts. The message still goes on to the base class,
// whatever RunEditDone returns, so normal dialog handling of the key is kept.
bool CTest::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd->parent == GetSafeHwnd())
        RunEditDone(pMsg->hwnd->id);
    return CPropertyPage::PreTranslateMessage(pMsg);
}

bool CTest::RunEditDone(int id) {
    switch (id) {
    case IDC_TEST_FREQUENCY: OnFrequencyDone(); return true;
    case IDC_TEST_VIEW_PORT_A_COLUMN: OnViewPortAColumnDone(); return true;
    case IDC_TEST_VIEW_PORT_A_ROW: OnViewPortARowDone(); return true;
    case IDC_TEST_VIEW_PORT_B_COLUMN: OnViewPortBColumnDone(); return true;
    case IDC_TEST_VIEW_PORT_B_ROW: OnViewPortBRowDone(); return true;
    default: return false;
    }
}

void CTest::ShowOverlayArea(bool show) {
    const int cmd = show ? SW_SHOW : SW_HIDE;
    for (int id : kOverlayControls)
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(cmd);
    // Relies on the label ids being consecutive in the resource header; an id without a control is
    // skipped.
    for (int id = IDC_TEST_OVERLAY_LABEL_FIRST; id <= IDC_TEST_OVERLAY_LABEL_LAST; ++id)
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(cmd);
}

// ---- the refresh ------------------------------------------------------------------------------

void CTest::RefreshPage() {
    CCmd2Protocol& lib = *g_pCmd2Protocol;
    uint32_t version = 0;
    // When this query fails, the overlay area keeps its present visibility and only the test
    // pattern is asked for below.
    m_versionKnown = lib.QueryArmMainAppVersion(version) == 0;
    if (m_versionKnown) {
        m_mainAppVersion = version;
        // Only the low 16 bits hold the build that is compared: 0x000100E4 has build 228 and shows
        // the area, 0x000100E5 has 229 and hides it.
        ShowOverlayArea((version & 0xFFFF) <= kLastOverlayBuild);
    }
    const bool older = m_versionKnown && (m_mainAppVersion & 0xFFFF) <= kLastOverlayBuild;

    // The queries go out first; the replies come in the same order.
    int sent = 0;
    bool sendsOk = true;
    auto send = [&](int result) {
        if (!sendsOk) return;
        if (result == kCmd2Ok) ++sent;
        else sendsOk = false;
    };
    // This order must match the reads below one for one: compositing, fades A and B, view ports A
    // and B, frame buffers A and B, then the pattern. That makes eight replies on an older build
    // and one otherwise.
    if (older) {
        send(lib.SendCompositeControl(1));
        send(lib.SendFadeA(0));
        send(lib.SendFadeB(0));
        send(lib.SendViewPortControl(0, 0));
        send(lib.SendViewPortControl(1, 0));
        send(lib.SendOverlayFrameBufferControl(0, 0));
        send(lib.SendOverlayFrameBufferControl(1, 0));
    }
    send(lib.SendTestPatternEnable(0));
    if (!sendsOk) {
        DropRepliesDue(sent);
        AfxMessageBox("An error occurred while retrieving the ACTIVE state !! (send requests failed)");
        UpdateData(false);
        return;
    }

    // Cleared and shown before the replies are awaited, so a setting whose reply fails appears as
    // unselected or 0 and not as the value of an earlier refresh. The fade durations are left
    // alone, as no reply carries them.
    m_compositing.SetCurSel(-1);
    m_frameBufferA.SetCurSel(-1);
    m_frameBufferB.SetCurSel(-1);
    for (int plane = 0; plane < 2; ++plane) {
        m_fadeValue[plane] = 0;
        m_viewPortColumn[plane] = m_viewPortRow[plane] = 0;
    }
    UpdateData(false);

    bool lost = false;  // a reply not read: later ones may still be on their way
    // A failure is remembered but does not end the reading: the remaining replies are still tried,
    // each filling its own field.
    auto read = [&lost](int result) {
        if (result != kCmd2Ok) lost = true;
        return result == kCmd2Ok;
    };
    if (older) {
        int value = 0, column = 0, row = 0;
        const int composite = lib.ReadCompositeControlReply(value);
        // Only a missing first reply is reported here; the other failures just leave their fields
        // cleared.
        if (composite == kCmd2NoReply) AfxMessageBox("An error occurred while retrieving current overlay settings !!");
        if (read(composite)) m_compositing.SetCurSel(value);
        if (read(lib.ReadFadeAReply(value))) m_fadeValue[0] = value;
        if (read(lib.ReadFadeBReply(value))) m_fadeValue[1] = value;
        for (int plane = 0; plane < 2; ++plane)
            if (read(lib.ReadViewPortControlReply(plane, column, row))) {
                m_viewPortColumn[plane] = column;
                m_viewPortRow[plane] = row;
            }
        if (read(lib.ReadOverlayFrameBufferControlReply(0, value))) m_frameBufferA.SetCurSel(value);
        if (read(lib.ReadOverlayFrameBufferControlReply(1, value))) m_frameBufferB.SetCurSel(value);
    }
    int mode = 0;
    float hz = 0;
    std::string name;
    const int pattern = lib.ReadTestPatternEnableReply(mode, hz, name);
    read(pattern);
    m_patternStatus = PatternText(pattern, mode, hz, name);
    // The frequency box follows the reply for the known patterns and drops to 0 on a failed read
    // or an unknown mode. Mode 0x00 matches no branch: with 60 in the box and the pattern switched
    // off, 60 stays ready for the next pattern.
    if (pattern != kCmd2Ok) m_frequency = 0;
    else if (mode == 0x01 || mode == 0x11 || (mode >= 0x20 && mode <= 0x24)) m_frequency = hz;
    else if (mode != 0x00) m_frequency = 0;
    // Needed only after a failed read; when each reply was read, none is still due.
    if (lost) LinkFlushInput(false);
    UpdateData(false);
}

// ---- test patterns ----------------------------------------------------------------------------

void CTest::SetPattern(int mode, float frequencyHz, const std::string& name, bool withProgress) {
    // The block ends the progress dialog's life before the refresh starts. The result of the set
    // is not examined, because RefreshPage shows the state the projector itself reports.
    if (withProgress) {
        CProgressIndicatorDlg progress(this);
        g_pCmd2Protocol->SetTestPatternEnable(mode, frequencyHz, name, &progress);
    } else {
        g_pCmd2Protocol->SetTestPatternEnable(mode, frequencyHz, name, nullptr);
    }
    RefreshPage();
}

void CTest::OnSelectTestPattern() {
    // The fields are checked before the file dialog opens, so a bad frequency is refused before a
    // file is chosen. Cancelling the dialog sends nothing.
    if (!UpdateData(true)) return;
    CSelectFileDlg dlg(this);
    dlg.SetPrompt("Select Test Pattern");
    dlg.SetDirectoryType(kDirectoryTga);
    if (dlg.DoModal() != IDOK) return;
    UpdateData(false);
    SetPattern(m_overlayCurrent ? kTestPatternFileOverlaid : kTestPatternFile, m_frequency, dlg.GetFileName(), true);
}

void CTest::OnCheckerboard() {
    if (!UpdateData(true)) return;
    SetPattern(kTestPatternCheckerboard, m_frequency, "", true);
}

void CTest::OnTestPatternOff() {
    UpdateData(true);  // off needs none of the page's values
    SetPattern(kTestPatternOff, 0, "", true);
}

void CTest::OnFrequencyDone() {
    // Runs each time the edit is left, changed or not, and the refresh in SetPattern then replaces
    // the typed number with the one reported.
    if (!UpdateData(true)) return;
    SetPattern(kTestPatternChangeFrequency, m_frequency, "", false);
}

// ---- the older overlay controls -------------------------------------------------------------------

void CTest::OnCompositingChange() {
    // Reads the box directly, without UpdateData, so an invalid number elsewhere on the page does
    // not block the change.
    const int mode = m_compositing.GetCurSel();
    if (mode < 0) return;
    const uint8_t byte = static_cast<uint8_t>(mode);
    // After a refusal the new choice would not match the projector, so the box shows none.
    if (g_pCmd2Protocol->Execute(kCompositeSet, 0, &byte, 1) != kCmd2Ok) m_compositing.SetCurSel(-1);
}

void CTest::OnDisplayRectangle() {
    if (!UpdateData(true)) return;
    const int mode = m_rectMode.GetCurSel();
    const int plane = m_rectPlane.GetCurSel();
    if (mode < 0) {
        AfxMessageBox("Select a mode first !!");
        return;
    }
    if (plane < 0) {
        AfxMessageBox("Select a plane first !!");
        return;
    }
    // Plane B (1), mode 9 and a colour not pre-multiplied give 1 | 18 | 32 = 51, or 0x33. The
    // shift binds tighter than the ors, so only the mode is moved.
    std::string data(1, static_cast<char>((plane & 1) | (mode & 0x0F) << 1 | (m_preMultiplied ? 0 : kRectNotPreMultiplied)));
    // The colour goes out as blue, green, red, alpha, one byte each. With the first byte and four
    // corner words the message is 13 bytes long.
    for (int colour : {m_rectBlue, m_rectGreen, m_rectRed, m_rectAlpha}) data.push_back(static_cast<char>(colour));
    for (int corner : {m_rectFirstColumn, m_rectFirstRow, m_rectLastColumn, m_rectLastRow}) AppendWord(data, corner);
    g_pCmd2Protocol->Execute(kRectangleSet, 0, data.data(), data.size());
}

void CTest::GetFade(int plane) {
    CProjMsg reply;
    if (g_pCmd2Protocol->Execute(kFadeQuery[plane], 0, reply) != kCmd2Ok) return;
    // Byte 0 exists here because kFadeQuery demands a reply of at least one byte.
    m_fadeValue[plane] = reply.m_data[0];
    UpdateData(false);
}

void CTest::SetFade(int plane) {
    // Only values that pass their range check go out; a refused one keeps the box's text.
    CDataExchange dx(this, true);
    int value = 0, duration = 0;
    DDX_TextRange(&dx, kFadeValueIds[plane], value, 0, 255);
    // Skipped once the value has failed, so a single attempt raises at most one complaint. The
    // locals keep the members unchanged until both checks have passed.
    if (!dx.Failed()) DDX_TextRange(&dx, kFadeDurationIds[plane], duration, 0, 65535);
    if (dx.Failed()) return;
    m_fadeValue[plane] = value;
    m_fadeDuration[plane] = duration;
    std::string data;
    // The duration precedes the value, the reverse of the order they are checked in: value 128
    // over 1000 is sent as E8 03 80.
    AppendWord(data, duration);
    data.push_back(static_cast<char>(value));
    g_pCmd2Protocol->Execute(kFadeSet[plane], 0, data.data(), data.size());
}

void CTest::ViewPortDone(int plane, bool row) {
    // The old value must be taken before UpdateData overwrites the member; without it, merely
    // passing through the edit would send a command.
    const int before = row ? m_viewPortRow[plane] : m_viewPortColumn[plane];
    if (!UpdateData(true)) return;
    const int after = row ? m_viewPortRow[plane] : m_viewPortColumn[plane];
    // Both coordinates go out even if one changed, since the command always carries the pair.
    if (after != before) SetViewPort(plane, m_viewPortColumn[plane], m_viewPortRow[plane]);
}

// Sends four bytes, the column word and then the row word: column 300, row 2 is 2C 01 02 00.
int CTest::SetViewPort(int plane, int column, int row) {
    std::string data;
    AppendWord(data, column);
    AppendWord(data, row);
    return g_pCmd2Protocol->Execute(kViewPortSet, plane, data.data(), data.size()) == kCmd2Ok ? 1 : 0;
}

void CTest::FrameBufferChange(int plane) {
    if (!UpdateData(true)) return;
    CComboBox& box = plane == 0 ? m_frameBufferA : m_frameBufferB;
    // An empty selection is -1 and must not reach the cast to a byte in SetOverlayFrameBuffer,
    // where it would become 255.
    const int mode = box.GetCurSel();
    if (mode < 0) return;
    if (SetOverlayFrameBuffer(plane, mode) != 1) box.SetCurSel(-1);
}

// The mode is the index into kFrameBufferModes, 0 "Normal" to 3 "Disabled", sent as a single byte.
int CTest::SetOverlayFrameBuffer(int plane, int mode) {
    const uint8_t byte = static_cast<uint8_t>(mode);
    return g_pCmd2Protocol->Execute(kFrameBufferSet, plane, &byte, 1) == kCmd2Ok ? 1 : 0;
}

// ---- the dialogs -------------------------------------------------------------------------------

void CTest::OnSelfTests() {
    // No refresh follows the dialog; the page is read again at its next activation or pattern
    // change.
    CSelfTestDlg dlg;
    dlg.DoModal();
}

// Without a parent: the dialogs belong to the main window, which they block while open.
void CTest::OnLeKeys() { ShowLeKeysDialog(nullptr); }
void CTest::OnCertificates() { ShowCertificatesDialog(nullptr); }
