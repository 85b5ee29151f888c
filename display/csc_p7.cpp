// The CSC-P7 page. Every value goes through its encoding and back through the display rounding,
// so the page shows what the records hold.
#include "display/csc_p7.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/active_record.h"
#include "display/fixed_point.h"
#include "files/file_sys.h"
#include "link/cmd2_pattern.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/projector_file_type.h"
#include "linkui/progress_dlg.h"

namespace {

// A button index means the same colour here, in kCalibrationModes, in m_calibration and in the
// argument of OnCalibration: Red, Green, Blue, White, Black. The MCGD words run Green, Red, Blue
// instead, so the two orders must not be mixed.
constexpr int kCalibrationIds[5] = {IDC_CAL_RED, IDC_CAL_GREEN, IDC_CAL_BLUE, IDC_CAL_WHITE, IDC_CAL_BLACK};
// The uncorrected patterns of the buttons: Red, Green, Blue, White, Black.
constexpr int kCalibrationModes[5] = {0x21, 0x20, 0x22, 0x23, 0x24};
// The row number is itself the mode byte of the record (see ModeByte and ModeRow), so the order of
// these rows is part of the data format.
constexpr const char* kModeRows[2] = {"Exact", "<reserved>"};
// Word indexes in TcgdData: the seven triples take words 0 to 20, the clip x and y 21 and 22, its
// gain 23, and the eight tolerance values 24 to 31.
constexpr size_t kTcgdClip = 21, kTcgdClipGain = 23, kTcgdTolerance = 24;

// The notice as bytes: whole UTF-8 characters while they fit, so that the field never
// overflows and never ends in a broken character.
std::array<uint8_t, kTcgdNoticeMax> NoticeBytes(const std::string& text) {
    // The zero fill is the padding of a short notice, and ShowTcgdData finds the end of the text
    // by it.
    std::array<uint8_t, kTcgdNoticeMax> out{};
    size_t used = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // The lead byte gives the length of the character; a stray continuation byte (0x80 to
        // 0xBF) counts as one byte, so the loop always advances.
        const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // With 63 bytes used, a two-byte character would need 65 of 64, so the copy stops and the
        // last byte stays zero. A character cut off at the end of the text is dropped too.
        if (used + n > out.size() || i + n > text.size()) break;
        std::memcpy(out.data() + used, text.data() + i, n);
        used += n;
        i += n;
    }
    return out;
}

// A combo row as its mode byte and back: rows 0 and 1 only.
uint8_t ModeByte(int row) { return row == 0 || row == 1 ? static_cast<uint8_t>(row) : kTcgdNoMode; }
// Bytes above 1, kTcgdNoMode among them, become row -1, an empty selection, which ModeByte turns
// into 0xFF when the record is built again.
int ModeRow(uint8_t byte) { return byte <= 1 ? byte : -1; }

}  // namespace

std::array<uint8_t, kMcgdDataSize> McgdData::Bytes() const {
    std::array<uint8_t, kMcgdDataSize> out{};
    WordsToBytes(words.data(), words.size(), out.data());
    return out;
}

McgdData McgdData::FromBytes(const uint8_t* bytes) {
    McgdData d;
    BytesToWords(bytes, d.words.size(), d.words.data());
    return d;
}

std::array<uint8_t, kTcgdDataSize> TcgdData::Bytes() const {
    std::array<uint8_t, kTcgdDataSize> out{};
    // The 32 words fill bytes 0 to 63. The modes follow at 64, the two flags at 70 and 71, and the
    // notice from 72 to 135, 136 bytes in all; FromBytes uses the same offsets.
    WordsToBytes(words.data(), words.size(), out.data());
    std::copy(modes.begin(), modes.end(), out.begin() + 64);
    out[70] = useToleranceBox;
    out[71] = useWhiteClip;
    std::copy(notice.begin(), notice.end(), out.begin() + 72);
    return out;
}

TcgdData TcgdData::FromBytes(const uint8_t* bytes) {
    TcgdData d;
    // No length comes with the pointer, so the caller must supply all 136 bytes.
    BytesToWords(bytes, d.words.size(), d.words.data());
    std::copy(bytes + 64, bytes + 70, d.modes.begin());
    d.useToleranceBox = bytes[70];
    d.useWhiteClip = bytes[71];
    std::copy(bytes + 72, bytes + kTcgdDataSize, d.notice.begin());
    return d;
}

BEGIN_MESSAGE_MAP(CCscP7, CPropertyPage)
ON_BN_CLICKED(IDC_MCGD_CREATE_FILE, &CCscP7::OnCreateMcgdFile)
ON_BN_CLICKED(IDC_MCGD_WRITE_ACTIVE, &CCscP7::OnWriteMcgdToActive)
ON_BN_CLICKED(IDC_MCGD_SELECT_ACTIVE, &CCscP7::OnSelectActiveMcgdFile)
ON_BN_CLICKED(IDC_TCGD_CREATE_FILE, &CCscP7::OnCreateTcgdFile)
ON_BN_CLICKED(IDC_TCGD_WRITE_ACTIVE, &CCscP7::OnWriteTcgdToActive)
ON_BN_CLICKED(IDC_TCGD_SELECT_ACTIVE, &CCscP7::OnSelectActiveTcgdFile)
ON_BN_CLICKED(IDC_CAL_RED, &CCscP7::OnCalibrationRed)
ON_BN_CLICKED(IDC_CAL_GREEN, &CCscP7::OnCalibrationGreen)
ON_BN_CLICKED(IDC_CAL_BLUE, &CCscP7::OnCalibrationBlue)
ON_BN_CLICKED(IDC_CAL_WHITE, &CCscP7::OnCalibrationWhite)
ON_BN_CLICKED(IDC_CAL_BLACK, &CCscP7::OnCalibrationBlack)
ON_BN_CLICKED(IDC_CSC_P7_SELECT_PATTERN, &CCscP7::OnSelectTestPattern)
ON_BN_CLICKED(IDC_CSC_P7_PATTERN_OFF, &CCscP7::OnTestPatternOff)
END_MESSAGE_MAP()

CCscP7::CCscP7() : CPropertyPage(IDD_CSC_P7) { m_patternState = "?"; }

void CCscP7::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < 6; ++i) {
        // The control has to be bound before its selection is read or set below. The six mode
        // controls need consecutive ids, as do the MCGD and tolerance edits further down.
        DDX_Control(pDX, IDC_TCGD_MODE_GREEN + i, m_modeBoxes[i]);
        if (pDX->m_bSaveAndValidate) m_modes[i] = m_modeBoxes[i].GetCurSel();
        else m_modeBoxes[i].SetCurSel(m_modes[i]);
    }
    for (int i = 0; i < 24; ++i) DDX_TextRange(pDX, kCscP7MatrixIds[i], m_matrix[i], -4, 4);
    // These are the x and y pairs only; the contrast ratio, the record's eleventh word, is a plain
    // integer with its own range.
    for (int i = 0; i < 10; ++i) DDX_TextRange(pDX, IDC_MCGD_GREEN_X + i, m_mcgd[i], 0, 1);
    DDX_TextRange(pDX, IDC_MCGD_CONTRAST_RATIO, m_contrastRatio, 0, 65535);
    for (int r = 0; r < 7; ++r)
        for (int f = 0; f < 3; ++f) DDX_TextRange(pDX, kTcgdIds[r][f], m_tcgd[3 * r + f], 0, 1);
    DDX_TextRange(pDX, IDC_TCGD_CLIP_X, m_clip[0], 0, 1);
    DDX_TextRange(pDX, IDC_TCGD_CLIP_Y, m_clip[1], 0, 1);
    DDX_TextRange(pDX, IDC_TCGD_CLIP_GAIN, m_clipGain, 0, 2);
    for (int i = 0; i < 8; ++i) DDX_TextRange(pDX, IDC_TCGD_TOLERANCE_FIRST + i, m_tolerance[i], 0, 1);
    DDX_Check(pDX, IDC_TCGD_USE_TOLERANCE, m_useToleranceBox);
    DDX_Check(pDX, IDC_TCGD_USE_WHITE_CLIP, m_useWhiteClip);
    DDX_Text(pDX, IDC_TCGD_NOTICE, m_notice);
    DDV_MaxChars(pDX, m_notice, kTcgdNoticeMax);
    DDX_Text(pDX, IDC_TEST_PATTERN_STATE, m_patternState);
    for (int b = 0; b < 5; ++b) DDX_Check(pDX, kCalibrationIds[b], m_calibration[b]);
}

bool CCscP7::OnInitDialog() {
    // The base class runs a first data exchange, which binds the combo boxes; they can take no
    // rows before that.
    CPropertyPage::OnInitDialog();
    for (CComboBox& box : m_modeBoxes) {
        box.ResetContent();
        for (const char* row : kModeRows) box.AddString(row);
    }
    m_modes.fill(0);
    m_useToleranceBox = 1;
    m_useWhiteClip = 0;
    // The exchange is repeated because a selection only takes hold once the boxes have their rows.
    UpdateData(false);
    return true;
}

bool CCscP7::OnSetActive() {
    ReadActiveCscP7();
    ShowTestPatternState();
    return CPropertyPage::OnSetActive();
}

void CCscP7::ReadActiveCscP7() {
    std::array<uint8_t, kCscP7ActiveDataSize> block{};
    if (!ReadActiveRecord(this, kKindCscP7, block.data(), kCscP7ActiveDataSize)) return;
    // The block is cut at offsets 48 and 70: 48 bytes of matrix, 22 of MCGD and 136 of TCGD make
    // the 206 bytes read.
    ShowMcgdData(McgdData::FromBytes(block.data() + kCscP7MatrixSize));
    ShowTcgdData(TcgdData::FromBytes(block.data() + kCscP7MatrixSize + kMcgdDataSize));
    ShowCscP7Matrix(block.data());
}

void CCscP7::ShowCscP7Matrix(const uint8_t* bytes) {
    std::array<uint16_t, 24> words{};
    BytesToWords(bytes, words.size(), words.data());
    for (size_t i = 0; i < words.size(); ++i) m_matrix[i] = RoundForDisplayMatrix(words[i]);
    // Without a window only the members change, since there are no controls to fill yet.
    if (GetSafeHwnd() != nullptr) UpdateData(false);
}

void CCscP7::ShowMcgdData(const McgdData& d) {
    for (size_t i = 0; i < m_mcgd.size(); ++i) m_mcgd[i] = RoundForDisplayFraction(d.words[i]);
    m_contrastRatio = d.words[10];
    if (GetSafeHwnd() != nullptr) UpdateData(false);
}

void CCscP7::ShowTcgdData(const TcgdData& d) {
    for (size_t i = 0; i < m_tcgd.size(); ++i) m_tcgd[i] = RoundForDisplayFraction(d.words[i]);
    m_clip[0] = RoundForDisplayFraction(d.words[kTcgdClip]);
    m_clip[1] = RoundForDisplayFraction(d.words[kTcgdClip + 1]);
    m_clipGain = RoundForDisplayClipGain(d.words[kTcgdClipGain]);
    for (size_t i = 0; i < m_tolerance.size(); ++i) m_tolerance[i] = RoundForDisplayFraction(d.words[kTcgdTolerance + i]);
    for (size_t i = 0; i < m_modes.size(); ++i) m_modes[i] = ModeRow(d.modes[i]);
    m_useToleranceBox = d.useToleranceBox;
    m_useWhiteClip = d.useWhiteClip;
    // A notice that uses all 64 bytes has no zero, so the search ends at the end of the array and
    // the whole field is taken.
    const auto end = std::find(d.notice.begin(), d.notice.end(), 0);
    m_notice.assign(d.notice.begin(), end);
    if (GetSafeHwnd() != nullptr) UpdateData(false);
}

McgdData CCscP7::BuildMcgdData() {
    McgdData d;
    // The members are encoded, not the edits, so typed text counts only after UpdateData(true) has
    // moved it into them.
    for (size_t i = 0; i < m_mcgd.size(); ++i) d.words[i] = EncodeFraction(m_mcgd[i]);
    d.words[10] = static_cast<uint16_t>(m_contrastRatio);
    // Showing the encoded record replaces typed digits that the code cannot hold: 0.12345 becomes
    // code 8090, which is 0.1234436 and shows as 0.12344.
    ShowMcgdData(d);
    return d;
}

TcgdData CCscP7::BuildTcgdData() {
    TcgdData d;
    for (size_t i = 0; i < m_tcgd.size(); ++i) d.words[i] = EncodeFraction(m_tcgd[i]);
    d.words[kTcgdClip] = EncodeFraction(m_clip[0]);
    d.words[kTcgdClip + 1] = EncodeFraction(m_clip[1]);
    d.words[kTcgdClipGain] = EncodeClipGain(m_clipGain);
    for (size_t i = 0; i < m_tolerance.size(); ++i) d.words[kTcgdTolerance + i] = EncodeFraction(m_tolerance[i]);
    // No selection goes out as 0xFF, a byte the projector does not define.
    for (size_t i = 0; i < m_modes.size(); ++i) d.modes[i] = ModeByte(m_modes[i]);
    d.useToleranceBox = static_cast<uint8_t>(m_useToleranceBox);
    d.useWhiteClip = static_cast<uint8_t>(m_useWhiteClip);
    d.notice = NoticeBytes(m_notice);
    ShowTcgdData(d);
    return d;
}

void CCscP7::ShowTestPatternState() {
    // The unknown state goes to the page before the projector is asked, so that a missing link, a
    // refused request or a failed reply leaves "?" and all buttons up, not an outdated pattern.
    m_calibration.fill(0);
    m_patternState = "?";
    UpdateData(false);
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr || lib->SendTestPatternEnable(1) != kCmd2Ok) return;
    int mode = -1;
    float frequency = 0;
    CString name;
    if (lib->ReadTestPatternEnableReply(mode, frequency, name) == kCmd2Ok) {
        switch (mode) {
        case kTestPatternOff: m_patternState = "Normal Operating Mode"; break;
        case kTestPatternFile:
        case kTestPatternCheckerboard: m_patternState = "Test Pattern (Normal)"; break;
        case 0x20: m_patternState = "Calibration Test Pattern\r\nUncorrected Green"; break;
        case 0x21: m_patternState = "Calibration Test Pattern\r\nUncorrected Red"; break;
        case 0x22: m_patternState = "Calibration Test Pattern\r\nUncorrected Blue"; break;
        case 0x23: m_patternState = "Calibration Test Pattern\r\nUncorrected White"; break;
        case 0x24: m_patternState = "Calibration Test Pattern\r\nUncorrected Black"; break;
        default: break;
        }
        // At most one button ends up down: mode 0x20 matches index 1, Green. A mode outside the
        // table releases all five, and one without a case above also keeps the "?" text.
        for (int b = 0; b < 5; ++b) m_calibration[b] = mode == kCalibrationModes[b] ? 1 : 0;
    } else {
        // A reply that comes after all must not pass for the next command's.
        LinkFlushInput(false);
    }
    UpdateData(false);
}

void CCscP7::SetPattern(int mode, const std::string& name) {
    {
        // The inner block ends the progress indicator before the state and the record are read
        // again.
        CProgressIndicatorDlg progress(this);
        if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->SetTestPatternEnable(mode, 0, name, &progress);
    }
    // The result of the set command is not consulted; the buttons and text follow what the
    // projector reports, so a button that toggled itself springs back if its pattern did not come
    // on.
    ShowTestPatternState();
    ReadActiveCscP7();
}

void CCscP7::OnCalibration(int button) {
    // The button has toggled itself: down asks for its pattern, up for normal operation.
    const bool down = IsDlgButtonChecked(kCalibrationIds[button]) != BST_UNCHECKED;
    // ShowTestPatternState writes all members back to the controls, so typed values are taken into
    // the members first. Otherwise they would be lost even when the record read that follows fails
    // and keeps the page.
    UpdateData(true);
    SetPattern(down ? kCalibrationModes[button] : kTestPatternOff, "");
}

void CCscP7::OnSelectTestPattern() {
    std::string name;
    // A picker left without a choice changes neither the pattern nor the page.
    if (!PickProjectorFile(this, "Select Test Pattern", kDirTga, name)) return;
    SetPattern(kTestPatternFile, name);
}

void CCscP7::OnTestPatternOff() { SetPattern(kTestPatternOff, ""); }

void CCscP7::OnCreateMcgdFile() {
    CreateRecordFile(this, "Enter name for the MCGD file:\r\n(without standard extension)", kDirMcgd,
                     NamedFileType(kKindMcgd), [this] {
                         // The file gets its bytes from the same build step as the write to
                         // ACTIVE, so both hold identical encodings and the page is refreshed with
                         // the encoded values in either case.
                         const auto bytes = BuildMcgdData().Bytes();
                         return std::vector<uint8_t>(bytes.begin(), bytes.end());
                     });
}

void CCscP7::OnCreateTcgdFile() {
    CreateRecordFile(this, "Enter name for the TCGD file:\r\n(without standard extension)", kDirTcgd,
                     NamedFileType(kKindTcgd), [this] {
                         const auto bytes = BuildTcgdData().Bytes();
                         return std::vector<uint8_t>(bytes.begin(), bytes.end());
                     });
}

void CCscP7::OnWriteMcgdToActive() {
    // An edit that fails its range check stops the write here, before the page is encoded or
    // ACTIVE is touched.
    if (!UpdateData(true)) return;
    const auto bytes = BuildMcgdData().Bytes();
    // A missing link is reported like a refused write; the null test must come first because the
    // call goes through the pointer.
    if (g_pCmd2Protocol == nullptr ||
        g_pCmd2Protocol->WriteActiveDirect(kKindMcgd, bytes.data(), kMcgdDataSize, nullptr) != kCmd2Ok)
        AfxMessageBox("Write-Active-Direct for MCGD-data failed !!\r\n(requires Release 6.1 or later)");
    // Refused or not, the page shows what the projector holds.
    ReadActiveCscP7();
}

void CCscP7::OnWriteTcgdToActive() {
    if (!UpdateData(true)) return;
    const auto bytes = BuildTcgdData().Bytes();
    if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->WriteActiveDirect(kKindTcgd, bytes.data(), kTcgdDataSize, nullptr);
    ReadActiveCscP7();
}

void CCscP7::OnSelectActiveMcgdFile() {
    std::string name;
    if (!PickProjectorFile(this, "Select the MCGD file to be made Active...", kDirMcgd, name)) return;
    MakeFileActive(this, kKindMcgd, name);
    // The whole block is read again, not only the MCGD, because the projector computes the matrix
    // from this data and it can change along with it.
    ReadActiveCscP7();
}

void CCscP7::OnSelectActiveTcgdFile() {
    std::string name;
    if (!PickProjectorFile(this, "Select the TCGD file to be made Active...", kDirTcgd, name)) return;
    MakeFileActive(this, kKindTcgd, name);
    ReadActiveCscP7();
}
