// The Source/Screen page. Every value goes through the encoding the projector holds and back,
// so the page shows what ACTIVE really holds.
#include "display/source_screen.h"

#include <algorithm>
#include <cmath>

#include "display/fixed_point.h"
#include "display/scalar_calibration_dlg.h"
#include "files/file_pickers.h"
#include "link/cmd2_protocol.h"
#include "link/projector_file_type.h"
#include "linkui/progress_dlg.h"
#include "platform/clock.h"

namespace {

// Edits two fixed-size records, source and screen, that the projector holds as ACTIVE. Activation
// reads both, and the Show methods decode them into the members and scroll bars. An edit or scroll
// updates the members and, if real time is on and that record was read, the Encode method packs
// them and the Write method sends them; a refused write leads back to a read. Named files are
// built with the same encoders. The read flags hold back these automatic writes but not the write
// buttons.
constexpr int kDirectorySource = 5;
constexpr int kDirectoryScreen = 13;
constexpr int kSelectSettleMs = 20;
constexpr int kPageStep = 50;
constexpr float kPositionMin = -4096.0f;
// The largest entry that still fits: 4095.9 * 8 = 32767.2, which rounds to 32767, the top of a
// signed 16-bit word. The lower limit times 8 is exactly -32768.
constexpr double kPositionMax = 4095.9;

constexpr int kSourceIds[5] = {IDC_SRC_COLUMNS, IDC_SRC_ROWS, IDC_SRC_OFFSET_COLUMN, IDC_SRC_OFFSET_ROW, IDC_SRC_ASPECT};
// X before Y, in the order UL, UR, LL, LR. The position here is the index into m_presentation, and
// the encoder relies on it.
constexpr int kPresentationIds[8] = {IDC_SCR_PRES_UL_X, IDC_SCR_PRES_UL_Y, IDC_SCR_PRES_UR_X, IDC_SCR_PRES_UR_Y,
                                     IDC_SCR_PRES_LL_X, IDC_SCR_PRES_LL_Y, IDC_SCR_PRES_LR_X, IDC_SCR_PRES_LR_Y};
// The position in this table is shared by kBarIds, m_crop and m_bars, and plus 11 it is the word
// in the screen record. Reordering one alone would tie an edit box to the wrong bar or word.
constexpr int kCropIds[12] = {IDC_SCR_CROP_UL_X, IDC_SCR_CROP_UL_Y, IDC_SCR_CROP_UR_X, IDC_SCR_CROP_UR_Y,
                              IDC_SCR_CROP_LL_X, IDC_SCR_CROP_LL_Y, IDC_SCR_CROP_LR_X, IDC_SCR_CROP_LR_Y,
                              IDC_SCR_CURVE_LEFT, IDC_SCR_CURVE_RIGHT, IDC_SCR_CURVE_TOP, IDC_SCR_CURVE_BOTTOM};
constexpr int kBarIds[12] = {IDC_SCR_BAR_CROP_UL_X, IDC_SCR_BAR_CROP_UL_Y, IDC_SCR_BAR_CROP_UR_X,
                             IDC_SCR_BAR_CROP_UR_Y, IDC_SCR_BAR_CROP_LL_X, IDC_SCR_BAR_CROP_LL_Y,
                             IDC_SCR_BAR_CROP_LR_X, IDC_SCR_BAR_CROP_LR_Y, IDC_SCR_BAR_CURVE_LEFT,
                             IDC_SCR_BAR_CURVE_RIGHT, IDC_SCR_BAR_CURVE_TOP, IDC_SCR_BAR_CURVE_BOTTOM};

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double Round(double v) { return std::floor(v + 0.5); }

// Indexed by word, low byte first: word 5 is bytes 10 and 11.
uint16_t Word(const uint8_t* d, int word) { return static_cast<uint16_t>(d[2 * word] | (d[2 * word + 1] << 8)); }
void PutWord(uint8_t* d, int word, uint16_t v) {
    d[2 * word] = static_cast<uint8_t>(v);
    d[2 * word + 1] = static_cast<uint8_t>(v >> 8);
}

// A position in 1/8 pixel into word `word`; the member becomes the value it encodes.
void PutPosition(uint8_t* d, int word, float& v) {
    // 10.3 * 8 = 82.4 is stored as 82, and the member becomes 10.25. The value must already be
    // within the position limits, or the narrowing below would change it.
    const int n = static_cast<int>(Round(static_cast<double>(v) * 8));
    // Negative positions keep their two's complement bits: -1.5 is -12, stored as 0xFFF4.
    PutWord(d, word, static_cast<uint16_t>(static_cast<int16_t>(n)));
    v = static_cast<float>(n) / 8;
}
// The signed cast brings negative positions back: 0xFFF4 is -12, so -1.5. Without it the result
// would be 8190.5.
float Position(const uint8_t* d, int word) { return static_cast<float>(static_cast<int16_t>(Word(d, word))) / 8; }

// A ratio times 8192, 0xFFFF above what the word holds.
uint16_t EncodeRatio(float v) {
    // The page accepts ratios up to 8, but 8 * 8192 = 65536 would wrap to 0 in the word, hence the
    // cut-off. An ordinary ratio such as 1.85 gives 15155.2 and is stored as 15155.
    return v > 7.9998f ? 0xFFFF : static_cast<uint16_t>(static_cast<int>(Round(static_cast<double>(v) * 8192)));
}
// Four decimals hide the encoding error: 15155 / 8192 = 1.84998 shows as 1.85. One code step is
// about 0.00012, wider than the last decimal, so encoding the shown value again gives the same
// code and repeated writes do not drift.
float SourceAspect(uint16_t code) { return static_cast<float>(Round(code / 8192.0 * 10000) * 0.0001); }

}  // namespace

// Leaving an edit box commits its value. The crop boxes have their own handler because their
// scroll bar must follow; the letterbox button shares the handler of the other screen values.
BEGIN_MESSAGE_MAP(CSourceScreen, CPropertyPage)
ON_BN_CLICKED(IDC_SRC_WRITE_ACTIVE, &CSourceScreen::OnWriteSource)
ON_BN_CLICKED(IDC_SCR_WRITE_ACTIVE, &CSourceScreen::OnWriteScreen)
ON_BN_CLICKED(IDC_SRC_CREATE_FILE, &CSourceScreen::OnCreateSourceFile)
ON_BN_CLICKED(IDC_SCR_CREATE_FILE, &CSourceScreen::OnCreateScreenFile)
ON_BN_CLICKED(IDC_SRC_SELECT_ACTIVE, &CSourceScreen::OnSelectActiveSource)
ON_BN_CLICKED(IDC_SCR_SELECT_ACTIVE, &CSourceScreen::OnSelectActiveScreen)
ON_BN_CLICKED(IDC_SCALAR_CALIBRATION_BUTTON, &CSourceScreen::OnScalarCalibration)
ON_BN_CLICKED(IDC_SCR_LETTERBOX, &CSourceScreen::OnScreenValueDone)
ON_BN_CLICKED(IDC_SCR_REAL_TIME, &CSourceScreen::OnScreenRealTime)
ON_BN_CLICKED(IDC_SRC_REAL_TIME, &CSourceScreen::OnSourceRealTime)
ON_SCROLL(IDC_SCR_BAR_CROP_UL_X, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CROP_UL_Y, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CROP_UR_X, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CROP_UR_Y, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CROP_LL_X, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CROP_LL_Y, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CROP_LR_X, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CROP_LR_Y, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CURVE_LEFT, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CURVE_RIGHT, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CURVE_TOP, &CSourceScreen::OnScroll)
ON_SCROLL(IDC_SCR_BAR_CURVE_BOTTOM, &CSourceScreen::OnScroll)
ON_EN_KILLFOCUS(IDC_SCR_CROP_UL_X, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CROP_UL_Y, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CROP_UR_X, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CROP_UR_Y, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CROP_LL_X, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CROP_LL_Y, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CROP_LR_X, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CROP_LR_Y, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CURVE_LEFT, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CURVE_RIGHT, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CURVE_TOP, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_CURVE_BOTTOM, &CSourceScreen::OnCropValueDone)
ON_EN_KILLFOCUS(IDC_SCR_ANAMORPHIC, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_UL_X, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_UL_Y, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_UR_X, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_UR_Y, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_LL_X, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_LL_Y, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_LR_X, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SCR_PRES_LR_Y, &CSourceScreen::OnScreenValueDone)
ON_EN_KILLFOCUS(IDC_SRC_COLUMNS, &CSourceScreen::OnSourceValueDone)
ON_EN_KILLFOCUS(IDC_SRC_ROWS, &CSourceScreen::OnSourceValueDone)
ON_EN_KILLFOCUS(IDC_SRC_OFFSET_COLUMN, &CSourceScreen::OnSourceValueDone)
ON_EN_KILLFOCUS(IDC_SRC_OFFSET_ROW, &CSourceScreen::OnSourceValueDone)
ON_EN_KILLFOCUS(IDC_SRC_ASPECT, &CSourceScreen::OnSourceValueDone)
END_MESSAGE_MAP()

CSourceScreen::CSourceScreen() : CPropertyPage(IDD_SOURCE_SCREEN) { RegisterSourceScreenResources(); }

void CSourceScreen::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // Binds the bars in table order, so m_bars[i] belongs to m_crop[i].
    for (int i = 0; i < 12; ++i) DDX_Control(pDX, kBarIds[i], m_bars[i]);
    DDX_TextRange(pDX, IDC_SRC_COLUMNS, m_columns, 0, 65535);
    DDX_TextRange(pDX, IDC_SRC_ROWS, m_rows, 0, 65535);
    DDX_TextRange(pDX, IDC_SRC_OFFSET_COLUMN, m_offset[0], kPositionMin, kPositionMax);
    DDX_TextRange(pDX, IDC_SRC_OFFSET_ROW, m_offset[1], kPositionMin, kPositionMax);
    // The upper limit of 8 is slightly more than the word can hold; EncodeRatio brings it down to
    // the highest code.
    DDX_TextRange(pDX, IDC_SRC_ASPECT, m_aspect, 0, 8);
    DDX_TextRange(pDX, IDC_SCR_ANAMORPHIC, m_anamorphic, 0, 8);
    for (int i = 0; i < 8; ++i) DDX_TextRange(pDX, kPresentationIds[i], m_presentation[i], kPositionMin, kPositionMax);
    DDX_Check(pDX, IDC_SCR_LETTERBOX, m_letterBox);
    for (int i = 0; i < 12; ++i) DDX_TextRange(pDX, kCropIds[i], m_crop[i], kPositionMin, kPositionMax);
    DDX_Check(pDX, IDC_SRC_REAL_TIME, m_sourceRealTime);
    DDX_Check(pDX, IDC_SCR_REAL_TIME, m_screenRealTime);
}

bool CSourceScreen::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (CScrollBar& bar : m_bars) {
        // The bars count in the record's own unit, 1/8 pixel over the full signed 16-bit range, so
        // a bar position divided by 8 is the crop value.
        bar.SetScrollRange(-32768, 32767);
        bar.SetScrollPos(0);
    }
    // Real time starts on, yet nothing is sent until a read has set the matching flag.
    m_sourceRealTime = m_screenRealTime = 1;
    UpdateData(false);
    return true;
}

bool CSourceScreen::OnSetActive() {
    // Runs on each activation, so edits not yet written are replaced when the read succeeds. After
    // a failed read the old values stay on the page, but automatic writes are held back.
    ReadActiveSource();
    ReadActiveScreen();
    return CPropertyPage::OnSetActive();
}

// Packs five words and also changes the members: offsets and aspect become the values their codes
// stand for, and the page is redrawn with them. A caller therefore sends exactly what the user
// then sees.
SourceData CSourceScreen::EncodeSourceData() {
    SourceData d{};
    PutWord(d.data(), 0, static_cast<uint16_t>(m_columns));
    PutWord(d.data(), 1, static_cast<uint16_t>(m_rows));
    PutPosition(d.data(), 2, m_offset[0]);
    PutPosition(d.data(), 3, m_offset[1]);
    const uint16_t aspect = EncodeRatio(m_aspect);
    PutWord(d.data(), 4, aspect);
    m_aspect = SourceAspect(aspect);
    // Without a window there is nothing to redraw, and the encoding still works.
    if (GetSafeHwnd() != nullptr) UpdateData(false);
    return d;
}

void CSourceScreen::ShowSourceData(const SourceData& d) {
    m_columns = Word(d.data(), 0);
    m_rows = Word(d.data(), 1);
    m_offset[0] = Position(d.data(), 2);
    m_offset[1] = Position(d.data(), 3);
    m_aspect = SourceAspect(Word(d.data(), 4));
    if (GetSafeHwnd() != nullptr) UpdateData(false);
}

ScreenData CSourceScreen::EncodeScreenData() {
    ScreenData d{};
    const uint16_t factor = EncodeRatio(m_anamorphic);
    PutWord(d.data(), 0, factor);
    // Decoded by a different function from the source aspect, although both are encoded by
    // EncodeRatio. ShowScreenData must use the same one, or the value would change between a write
    // and the next read.
    m_anamorphic = RoundForDisplayAspect(factor);
    // The presentation's upper and lower edges are horizontal: the right-hand Y values are the
    // left-hand ones, and the record does not carry them.
    PutPosition(d.data(), 1, m_presentation[0]);
    PutPosition(d.data(), 2, m_presentation[1]);
    PutPosition(d.data(), 3, m_presentation[2]);
    // Whatever was typed for the upper right Y is replaced on the page. Word 4, skipped between
    // the neighbouring calls, stays zero from the initialiser.
    m_presentation[3] = m_presentation[1];
    PutPosition(d.data(), 5, m_presentation[4]);
    PutPosition(d.data(), 6, m_presentation[5]);
    PutPosition(d.data(), 7, m_presentation[6]);
    m_presentation[7] = m_presentation[5];
    // A single byte, the low half of word 9. The rest of that word and word 10 stay zero.
    d[18] = m_letterBox ? 1 : 0;
    // Fills words 11 to 22, bytes 22 to 45, in the order of kCropIds.
    for (int i = 0; i < 12; ++i) PutPosition(d.data(), 11 + i, m_crop[i]);
    if (GetSafeHwnd() != nullptr) UpdateData(false);
    return d;
}

void CSourceScreen::ShowScreenData(const ScreenData& d) {
    m_anamorphic = RoundForDisplayAspect(Word(d.data(), 0));
    m_presentation[0] = Position(d.data(), 1);
    // One stored Y feeds both upper corners, the reverse of the copy made when encoding.
    m_presentation[1] = m_presentation[3] = Position(d.data(), 2);
    m_presentation[2] = Position(d.data(), 3);
    m_presentation[4] = Position(d.data(), 5);
    m_presentation[5] = m_presentation[7] = Position(d.data(), 6);
    m_presentation[6] = Position(d.data(), 7);
    m_letterBox = d[18] != 0 ? 1 : 0;
    for (int i = 0; i < 12; ++i) {
        m_crop[i] = Position(d.data(), 11 + i);
        // Back to 1/8 pixels for the bar: a crop of -1.5 puts it at -12. Setting it here keeps bar
        // and edit box together after a read.
        m_bars[i].SetScrollPos(static_cast<int32_t>(Round(static_cast<double>(m_crop[i]) * 8)));
    }
    if (GetSafeHwnd() != nullptr) UpdateData(false);
}

void CSourceScreen::ReadActiveSource() {
    CProgressIndicatorDlg progress(this);
    SourceData buffer{};
    // Goes in as the room in the buffer and is compared after the call as the length that was
    // read.
    uint32_t size = kSourceDataSize;
    // A short record is a failed read: its missing bytes are never shown, or sent back, as values.
    m_sourceRead = g_pCmd2Protocol != nullptr &&
                   g_pCmd2Protocol->ReadProjectorFile(kKindSource, "", buffer.data(), size, &progress) == kCmd2Ok &&
                   size == kSourceDataSize;
    if (m_sourceRead) ShowSourceData(buffer);
}

void CSourceScreen::ReadActiveScreen() {
    CProgressIndicatorDlg progress(this);
    ScreenData buffer{};
    uint32_t size = kScreenDataSize;
    // The flag also gates automatic writes. After a failed read the page may hold old values, and
    // without the gate moving one bar would send that whole record to the projector.
    m_screenRead = g_pCmd2Protocol != nullptr &&
                   g_pCmd2Protocol->ReadProjectorFile(kKindScreen, "", buffer.data(), size, &progress) == kCmd2Ok &&
                   size == kScreenDataSize;
    if (m_screenRead) ShowScreenData(buffer);
}

void CSourceScreen::WriteSource() {
    // Encoding comes first, so the page already shows the rounded values when the record goes out.
    // The read flag is not tested here; the real-time handlers do that before calling.
    const SourceData d = EncodeSourceData();
    // After a refusal the page shows what the projector holds, not what it refused.
    if (g_pCmd2Protocol == nullptr ||
        g_pCmd2Protocol->WriteActiveDirect(kKindSource, d.data(), kSourceDataSize, nullptr) != kCmd2Ok)
        ReadActiveSource();
}

void CSourceScreen::WriteScreen() {
    const ScreenData d = EncodeScreenData();
    // A refused write reads the record back. If that read fails as well, or there is no protocol
    // object, m_screenRead becomes false and real-time writes stop until a later read succeeds.
    if (g_pCmd2Protocol == nullptr ||
        g_pCmd2Protocol->WriteActiveDirect(kKindScreen, d.data(), kScreenDataSize, nullptr) != kCmd2Ok)
        ReadActiveScreen();
}

int CSourceScreen::CropIndexOfBar(int barId) const {
    for (int i = 0; i < 12; ++i)
        if (kBarIds[i] == barId) return i;
    return -1;
}

// Works out the new position from the scroll code, moves the bar, takes the crop value from it and
// sends the record if allowed. Events from an unknown bar are ignored.
void CSourceScreen::OnScroll(const fw::Event& ev) {
    const int index = CropIndexOfBar(ev.id);
    if (index < 0) return;
    CScrollBar& bar = m_bars[index];
    int32_t lower = 0, upper = 0;
    bar.GetScrollRange(lower, upper);
    int32_t pos = bar.GetScrollPos();
    switch (ev.item) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    // A page is 50 steps, or 6.25 pixels; a line is one step, 0.125 pixel.
    case SB_PAGEUP: pos -= kPageStep; break;
    case SB_PAGEDOWN: pos += kPageStep; break;
    case SB_THUMBPOSITION:
    // Tracking is handled like the final position, so with real time on the record is written
    // repeatedly while the thumb is dragged.
    case SB_THUMBTRACK: pos = ev.pos; break;
    case SB_TOP: pos = lower; break;
    case SB_BOTTOM: pos = upper; break;
    default: return;  // the end of scrolling changes nothing
    }
    bar.SetScrollPos(pos);
    // Read back from the bar instead of taken from `pos`, so the crop value follows the position
    // the bar really accepted.
    m_crop[index] = static_cast<float>(bar.GetScrollPos()) / 8;
    UpdateData(false);
    if (m_screenRealTime && m_screenRead) WriteScreen();
}

void CSourceScreen::CropDone(int index) {
    // An entry that fails its range check ends here, before the bar moves or anything is sent.
    if (!UpdateData(true)) return;
    // Typing 10.3 puts the bar at 82. The member stays 10.3 until the record is next encoded,
    // which makes it 10.25; with real time off that happens only on a later write or file
    // creation.
    m_bars[index].SetScrollPos(static_cast<int32_t>(Round(static_cast<double>(m_crop[index]) * 8)));
    if (m_screenRealTime && m_screenRead) WriteScreen();
}

void CSourceScreen::OnCropValueDone(const fw::Event& ev) {
    // Finds the index from the edit box's id, since the bar to move and the value to read share
    // it.
    for (int i = 0; i < 12; ++i)
        if (kCropIds[i] == ev.id) CropDone(i);
}

void CSourceScreen::OnScreenValueDone() {
    if (UpdateData(true) && m_screenRealTime && m_screenRead) WriteScreen();
}

void CSourceScreen::OnSourceValueDone() {
    if (UpdateData(true) && m_sourceRealTime && m_sourceRead) WriteSource();
}

void CSourceScreen::OnScreenRealTime() {
    // UpdateData fetches the new state of the check box first. Switching real time on sends the
    // values now on the page at once; switching it off sends nothing.
    if (UpdateData(true) && m_screenRealTime && m_screenRead) WriteScreen();
}

void CSourceScreen::OnSourceRealTime() {
    if (UpdateData(true) && m_sourceRealTime && m_sourceRead) WriteSource();
}

// Only values that passed their range check are written.
void CSourceScreen::OnWriteSource() {
    // The button sends even with real time off or after a failed read, because the user asked for
    // it; the range check is the only condition.
    if (UpdateData(true)) WriteSource();
}

void CSourceScreen::OnWriteScreen() {
    if (UpdateData(true)) WriteScreen();
}

void CSourceScreen::CreateFile(bool screen) {
    // Values are checked before a name is asked for, so no file is made from an entry out of
    // range.
    if (!UpdateData(true)) return;
    CCreateFileDlg dlg(this);
    dlg.SetPrompt(screen ? "Enter name for the SCREEN file:\r\n(without standard extension)"
                         : "Enter name for the SOURCE file:\r\n(without standard extension)");
    dlg.SetDirectoryType(screen ? kDirectoryScreen : kDirectorySource);
    if (dlg.DoModal() != IDOK) return;
    UpdateData(false);
    if (dlg.GetFileName().empty()) {
        AfxMessageBox("Must enter a filename !!");
        return;
    }
    const uint8_t timeStamp[7] = {};
    if (screen) {
        // The same encoder as for ACTIVE, so the file holds the bytes a direct write would send,
        // and the page is rounded to match. ACTIVE itself is not changed here.
        const ScreenData d = EncodeScreenData();
        CProgressIndicatorDlg progress(this);
        if (g_pCmd2Protocol != nullptr)
            g_pCmd2Protocol->WriteProjectorFile(NamedFileType(kKindScreen), dlg.GetFileName(), timeStamp, d.data(),
                                                kScreenDataSize, &progress);
    } else {
        const SourceData d = EncodeSourceData();
        CProgressIndicatorDlg progress(this);
        if (g_pCmd2Protocol != nullptr)
            g_pCmd2Protocol->WriteProjectorFile(NamedFileType(kKindSource), dlg.GetFileName(), timeStamp, d.data(),
                                                kSourceDataSize, &progress);
    }
}

void CSourceScreen::SelectActive(bool screen) {
    CSelectFileDlg dlg(this);
    dlg.SetPrompt(screen ? "Select the SCREEN file to be made Active..." : "Select the SOURCE file to be made Active...");
    dlg.SetDirectoryType(screen ? kDirectoryScreen : kDirectorySource);
    if (dlg.DoModal() != IDOK) return;
    UpdateData(false);
    {
        // The block ends the progress dialog's life before the pause and before the read below
        // creates its own.
        CProgressIndicatorDlg progress(this);
        if (g_pCmd2Protocol != nullptr)
            g_pCmd2Protocol->SetSelectActive(screen ? kKindScreen : kKindSource, dlg.GetFileName(), &progress);
    }
    // A short wait between the selection and the read. The page then shows the record the
    // projector returns as ACTIVE, not an assumption drawn from the chosen name.
    plat::SleepMs(kSelectSettleMs);
    if (screen) ReadActiveScreen();
    else ReadActiveSource();
}

void CSourceScreen::OnScalarCalibration() {
    CScalarCalibrationDlg dlg(this);
    dlg.DoModal();
}

bool CSourceScreen::PreTranslateMessage(MSG* pMsg) {
    // Return in a box commits its value as leaving it would. The parent test limits this to direct
    // children of the page, and the message still goes on to the base class.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd->parent == GetSafeHwnd())
        RunValueDone(pMsg->hwnd->id);
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// Runs the handler that belongs to an edit box and tells whether there was one. Crop boxes come
// first because CropDone needs their index; the other groups only need to be recognised.
bool CSourceScreen::RunValueDone(int id) {
    for (int i = 0; i < 12; ++i)
        if (kCropIds[i] == id) {
            CropDone(i);
            return true;
        }
    // The anamorphic box is not in the presentation table, so it is tested separately.
    if (id == IDC_SCR_ANAMORPHIC || std::find(std::begin(kPresentationIds), std::end(kPresentationIds), id) !=
                                        std::end(kPresentationIds)) {
        OnScreenValueDone();
        return true;
    }
    if (std::find(std::begin(kSourceIds), std::end(kSourceIds), id) != std::end(kSourceIds)) {
        OnSourceValueDone();
        return true;
    }
    return false;
}
