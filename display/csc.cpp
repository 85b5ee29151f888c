// The CSC page. Every value goes through the encoding the projector holds and back through
// the display rounding, so the page shows what ACTIVE really holds.
#include "display/csc.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "display/active_record.h"
#include "display/fixed_point.h"
#include "link/cmd2_protocol.h"
#include "link/projector_file_type.h"

namespace {

constexpr int kDirectoryCsc = 1;
constexpr int kMainApplication = 1;
// Checked against the low 16 bits of the version, so build 96 is refused and 97 accepted.
constexpr uint32_t kFirstCscBuild = 97;
constexpr int kMatrixIds[9] = {IDC_CSC_C1, IDC_CSC_C2, IDC_CSC_C3, IDC_CSC_C4, IDC_CSC_C5,
                               IDC_CSC_C6, IDC_CSC_C7, IDC_CSC_C8, IDC_CSC_C9};
// Each entry is a group's first field; its other two follow at id + 1 and id + 2. The group order
// is shared with kSetAll3, Group() and the pairs in m_redBlue.
constexpr int kGroupGreen[4] = {IDC_CSC_BRIGHTNESS_G, IDC_CSC_CONTRAST_G, IDC_CSC_SATURATION_G, IDC_CSC_HUE_G};
constexpr int kSetAll3[4] = {IDC_CSC_SET_ALL_BRIGHTNESS, IDC_CSC_SET_ALL_CONTRAST, IDC_CSC_SET_ALL_SATURATION,
                             IDC_CSC_SET_ALL_HUE};

// Halves go up, also below zero: -2.5 becomes -2, where std::round would give -3.
double Round(double v) { return std::floor(v + 0.5); }
// The step through int32_t matters for negative values: -1 becomes 0xFFFF, while converting a
// negative double straight to an unsigned type is undefined.
uint16_t Word(double rounded) { return static_cast<uint16_t>(static_cast<int32_t>(rounded)); }

// Without the limit the top of the range would wrap: brightness 0.5 times 65536 is 32768, which
// reads back as -0.5. 0.25 gives 16384.
uint16_t EncodeSigned(float v, float saturateAbove, double scale) {
    return v > saturateAbove ? 0x7FFF : Word(Round(static_cast<double>(v) * scale));
}
uint16_t EncodeGain(float v, float saturateAbove) {
    const float d = v - 1.0f;
    return d > saturateAbove ? 0x7FFF : Word(Round(static_cast<double>(d) * 32768));
}

}  // namespace

std::array<uint8_t, kCscDataSize> CscData::Bytes() const {
    std::array<uint8_t, kCscDataSize> out{};
    WordsToBytes(words.data(), words.size(), out.data());
    return out;
}

// `bytes` must hold a whole record, two bytes for each word; no length is checked here.
CscData CscData::FromBytes(const uint8_t* bytes) {
    CscData d;
    BytesToWords(bytes, d.words.size(), d.words.data());
    return d;
}

// The first field of each group has its own handler because it may be copied to the other two; the
// rest share OnValueDone.
BEGIN_MESSAGE_MAP(CCsc, CPropertyPage)
ON_BN_CLICKED(IDC_CSC_SET_ALL_BRIGHTNESS, &CCsc::OnSetAll3Brightness)
ON_BN_CLICKED(IDC_CSC_SET_ALL_CONTRAST, &CCsc::OnSetAll3Contrast)
ON_BN_CLICKED(IDC_CSC_SET_ALL_SATURATION, &CCsc::OnSetAll3Saturation)
ON_BN_CLICKED(IDC_CSC_SET_ALL_HUE, &CCsc::OnSetAll3Hue)
ON_BN_CLICKED(IDC_CSC_REAL_TIME, &CCsc::OnRealTime)
ON_BN_CLICKED(IDC_CSC_CREATE_FILE, &CCsc::OnCreateCscFile)
ON_BN_CLICKED(IDC_CSC_WRITE_ACTIVE, &CCsc::OnWriteCscToActive)
ON_BN_CLICKED(IDC_CSC_SELECT_ACTIVE, &CCsc::OnSelectActiveCscFile)
ON_EN_KILLFOCUS(IDC_CSC_BRIGHTNESS_G, &CCsc::OnBrightnessGreenDone)
ON_EN_KILLFOCUS(IDC_CSC_CONTRAST_G, &CCsc::OnContrastGreenDone)
ON_EN_KILLFOCUS(IDC_CSC_SATURATION_G, &CCsc::OnSaturationGreenDone)
ON_EN_KILLFOCUS(IDC_CSC_HUE_G, &CCsc::OnHueGreenDone)
ON_EN_KILLFOCUS(IDC_CSC_C1, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C2, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C3, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C4, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C5, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C6, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C7, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C8, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_C9, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_IN_OFFSET_G, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_IN_OFFSET_G + 1, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_IN_OFFSET_G + 2, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_OUT_OFFSET_G, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_OUT_OFFSET_G + 1, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_OUT_OFFSET_G + 2, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_BRIGHTNESS_G + 1, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_BRIGHTNESS_G + 2, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_CONTRAST_G + 1, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_CONTRAST_G + 2, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_SATURATION_G + 1, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_SATURATION_G + 2, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_HUE_G + 1, &CCsc::OnValueDone)
ON_EN_KILLFOCUS(IDC_CSC_HUE_G + 2, &CCsc::OnValueDone)
END_MESSAGE_MAP()

CCsc::CCsc() : CPropertyPage(IDD_CSC) { ClearPage(); }

// Any group number other than 0 to 2 gives the hue values.
float* CCsc::Group(int group) {
    switch (group) {
    case 0: return m_brightness.data();
    case 1: return m_contrast.data();
    case 2: return m_saturation.data();
    default: return m_hue.data();
    }
}

// The last two fields of each group are also bound as controls so they can be locked; group g uses
// m_redBlue[2g] and [2g + 1], so hue has 6 and 7. The text ranges keep the values within what the
// encoders can hold.
void CCsc::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int g = 0; g < 4; ++g)
        for (int c = 0; c < 2; ++c) DDX_Control(pDX, kGroupGreen[g] + 1 + c, m_redBlue[2 * g + c]);
    for (int i = 0; i < 9; ++i) DDX_TextRange(pDX, kMatrixIds[i], m_matrix[i], -4, 4);
    for (int c = 0; c < 3; ++c) DDX_TextRange(pDX, IDC_CSC_IN_OFFSET_G + c, m_inOffset[c], 0, 1);
    for (int c = 0; c < 3; ++c) DDX_TextRange(pDX, IDC_CSC_OUT_OFFSET_G + c, m_outOffset[c], 0, 1);
    for (int c = 0; c < 3; ++c) DDX_TextRange(pDX, IDC_CSC_BRIGHTNESS_G + c, m_brightness[c], -0.5, 0.5);
    for (int c = 0; c < 3; ++c) DDX_TextRange(pDX, IDC_CSC_CONTRAST_G + c, m_contrast[c], 0, 2);
    for (int c = 0; c < 3; ++c) DDX_TextRange(pDX, IDC_CSC_SATURATION_G + c, m_saturation[c], 0, 2);
    for (int c = 0; c < 3; ++c) DDX_TextRange(pDX, IDC_CSC_HUE_G + c, m_hue[c], -180, 180);
    for (int g = 0; g < 4; ++g) DDX_Check(pDX, kSetAll3[g], m_setAll3[g]);
    DDX_Check(pDX, IDC_CSC_REAL_TIME, m_realTime);
}

// Real time starts switched on. It is set after the base call, so the check box needs this second
// exchange to show it.
bool CCsc::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_realTime = 1;
    UpdateData(false);
    return true;
}

// Words 0-8 are the matrix, followed by groups of three: input offset at 9, output offset at 12,
// brightness at 15, contrast at 18, saturation at 21 and hue at 24. ShowCscData reads the same
// layout, so the two must change together.
CscData CCsc::BuildCscData() const {
    CscData d;
    for (int i = 0; i < 9; ++i) d.words[i] = EncodeMatrix(m_matrix[i]);
    for (int c = 0; c < 3; ++c) {
        d.words[9 + c] = EncodeFraction(m_inOffset[c]);
        d.words[12 + c] = EncodeFraction(m_outOffset[c]);
        d.words[15 + c] = EncodeSigned(m_brightness[c], 0.49998f, 65536);
        d.words[18 + c] = EncodeGain(m_contrast[c], 0.99998f);
        d.words[21 + c] = EncodeGain(m_saturation[c], 0.99996f);
        // The scale is about 65536 / 360: 90 degrees gives 16384. Above 179.994 the code is held
        // at 0x7FFF so that 180 does not turn into -180.
        d.words[24 + c] = EncodeSigned(m_hue[c], 179.994f, 182.04445f);
    }
    return d;
}

void CCsc::ShowCscData(const CscData& d) {
    for (int i = 0; i < 9; ++i) m_matrix[i] = RoundForDisplayMatrix(d.words[i]);
    for (int c = 0; c < 3; ++c) {
        m_inOffset[c] = RoundForDisplayFraction(d.words[9 + c]);
        m_outOffset[c] = RoundForDisplayFraction(d.words[12 + c]);
        // The cast to int16_t brings the sign back: 0x8000 is -32768, not 32768.
        m_brightness[c] = RoundForDisplayBrightness(static_cast<int16_t>(d.words[15 + c]));
        m_contrast[c] = RoundForDisplayGain(static_cast<int16_t>(d.words[18 + c]));
        m_saturation[c] = RoundForDisplayGain(static_cast<int16_t>(d.words[21 + c]));
        m_hue[c] = RoundForDisplayHue(static_cast<int16_t>(d.words[24 + c]));
    }
    if (GetSafeHwnd() != nullptr) UpdateData(false);
}

// Gives a blank page, not a neutral record: a contrast of 0 encodes as 0x8000, while a gain of 1
// would be 0.
void CCsc::ClearPage() {
    m_matrix.fill(0);
    m_inOffset.fill(0);
    m_outOffset.fill(0);
    m_brightness.fill(0);
    m_contrast.fill(0);
    m_saturation.fill(0);
    m_hue.fill(0);
    // The constructor calls this before the page has a window, when there is nothing to exchange
    // with yet.
    if (GetSafeHwnd() != nullptr) UpdateData(false);
}

// m_recordRead records whether the page shows real values; the real-time handlers test it, so the
// zeros left by a failed read are not sent by an edit.
void CCsc::ReadActiveCsc() {
    std::array<uint8_t, kCscDataSize> buffer{};
    m_recordRead = ReadActiveRecord(this, kKindCsc, buffer.data(), kCscDataSize);
    if (m_recordRead) ShowCscData(CscData::FromBytes(buffer.data()));
    else ClearPage();
}

// The record is built once, and the same words are shown and sent. The page therefore shows the
// rounded values even before the projector answers.
void CCsc::WriteActiveCsc() {
    const CscData d = BuildCscData();
    ShowCscData(d);
    const auto bytes = d.Bytes();
    // After a refusal the page shows what the projector holds, not what it refused.
    if (g_pCmd2Protocol == nullptr ||
        g_pCmd2Protocol->WriteActiveDirect(kKindCsc, bytes.data(), kCscDataSize, nullptr) != kCmd2Ok)
        ReadActiveCsc();
}

// Returning false keeps the page from becoming active. A failed version query does not block it.
// ACTIVE is read again on each activation, which replaces what the page showed before.
bool CCsc::OnSetActive() {
    uint32_t version = 0;
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->QueryVersion(kMainApplication, version) == kCmd2Ok &&
        (version & 0xFFFF) < kFirstCscBuild) {
        AfxMessageBox("Projector software too old to work with CSC page !!\r\nRelease 5.0 or later required.");
        return false;
    }
    ReadActiveCsc();
    return CPropertyPage::OnSetActive();
}

// Enter finishes a field as losing the focus does, and is then still passed to the base class.
bool CCsc::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd->parent == GetSafeHwnd())
        RunValueDone(pMsg->hwnd->id);
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// Sends an id to the same handler its kill-focus entry uses, and returns false for a control that
// is not a value field.
bool CCsc::RunValueDone(int id) {
    for (int g = 0; g < 4; ++g) {
        if (id == kGroupGreen[g]) {
            OnGreenValueDone(g);
            return true;
        }
        if (id == kGroupGreen[g] + 1 || id == kGroupGreen[g] + 2) {
            OnValueDone();
            return true;
        }
    }
    for (int m : kMatrixIds)
        if (id == m) {
            OnValueDone();
            return true;
        }
    // Relies on the three ids of each offset being consecutive.
    if ((id >= IDC_CSC_IN_OFFSET_G && id < IDC_CSC_IN_OFFSET_G + 3) ||
        (id >= IDC_CSC_OUT_OFFSET_G && id < IDC_CSC_OUT_OFFSET_G + 3)) {
        OnValueDone();
        return true;
    }
    return false;
}

// Only locks or unlocks the two fields. Their values stay as they are until the group's first
// field is next finished.
void CCsc::OnSetAll3(int group) {
    if (!UpdateData(true)) return;
    const bool locked = m_setAll3[group] != 0;
    m_redBlue[2 * group].SetReadOnly(locked);
    m_redBlue[2 * group + 1].SetReadOnly(locked);
}

void CCsc::OnValueDone() {
    if (!UpdateData(true)) return;
    // Without real time, or with no record read, the new value stays in the page's members only.
    if (m_realTime && m_recordRead) WriteActiveCsc();
}

void CCsc::OnGreenValueDone(int group) {
    if (!UpdateData(true)) return;
    if (m_setAll3[group]) {
        float* values = Group(group);
        // The first value is the source for the other two: 0.1, 0.2, 0.3 becomes 0.1 in all three.
        values[1] = values[2] = values[0];
        // The copies must reach the edits before the next UpdateData(true), which would otherwise
        // read the old texts back over them.
        UpdateData(false);
    }
    if (UpdateData(true) && m_realTime && m_recordRead) WriteActiveCsc();
}

// Switching real time on sends the page at once, so edits made while it was off are caught up.
void CCsc::OnRealTime() {
    if (!UpdateData(true)) return;
    if (m_realTime && m_recordRead) WriteActiveCsc();
}

// The button sends the page whether or not real time is on.
void CCsc::OnWriteCscToActive() {
    if (!UpdateData(true)) return;
    WriteActiveCsc();
}

// The record is built inside CreateRecordFile, after it has taken the page's values, so the file
// gets the latest edits. ACTIVE is not changed.
void CCsc::OnCreateCscFile() {
    CreateRecordFile(this, "Enter name for the CSC file:\r\n(without standard extension)", kDirectoryCsc,
                     NamedFileType(kKindCsc), [this] {
                         const auto bytes = BuildCscData().Bytes();
                         return std::vector<uint8_t>(bytes.begin(), bytes.end());
                     });
}

void CCsc::OnSelectActiveCscFile() {
    std::string name;
    if (!PickProjectorFile(this, "Select the CSC file to be made Active...", kDirectoryCsc, name)) return;
    MakeFileActive(this, kKindCsc, name);
    // MakeFileActive reports no result, so the page is read back to show what ACTIVE holds after
    // its settling wait.
    ReadActiveCsc();
}
