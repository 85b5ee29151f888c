// The 3D control dialog. The phase is shown through the display rounding of its code, also
// right after it was encoded, so the dialog shows what the projector holds.
#include "display/3d_control_dlg.h"

#include <cmath>

#include "display/fixed_point.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"

namespace {

// Passed to QueryVersion to choose whose version number is asked for.
constexpr int kMainApplication = 1;
// Compared with the low 16 bits of the version only: build 177 is turned away, 178 is accepted.
constexpr uint32_t kFirst3dBuild = 178;
// The projector takes this long to apply a new dark time before the actual one can be read.
constexpr int kDarkTimeSettleMs = 300;

// These index m_boxes, kBoxIds, kFieldMax and the value array in Send3dConfig alike, so a new
// order here has to be made in all of them.
constexpr int kInputReference = 0, kInputGpi = 1, kDisplayReference = 2, kDisplayGpi = 3, kDominance = 4,
              kPolarity = 5, kGpo = 6;
constexpr int kBoxIds[7] = {IDC_3D_INPUT_REFERENCE, IDC_3D_INPUT_GPI,  IDC_3D_DISPLAY_REFERENCE, IDC_3D_DISPLAY_GPI,
                            IDC_3D_DOMINANCE,       IDC_3D_OUTPUT_POLARITY, IDC_3D_OUTPUT_GPO};
// The highest value of each box's field.
constexpr int kFieldMax[7] = {9, 8, 3, 8, 1, 1, 7};

// The row number is the code sent in the low four bits of the first configuration byte, so rows
// may not be sorted or removed. Row 4, for example, goes out as 4.
const char* const kInputReferenceRows[] = {"3D Disabled",
                                           "None provided",
                                           "Use assigned GPI (polarity = true)",
                                           "Use assigned GPI (polarity = inverted)",
                                           "Use active data port: Port A = Left; Port B = Right",
                                           "Use active data port: Port A = Right; Port B = Left",
                                           "Use \"White Line Code\" (polarity = true)",
                                           "Use \"White Line Code\" (polarity = inverted)",
                                           "Use \"Blue Line Code\" (polarity = true)",
                                           "Use \"Blue Line Code\" (polarity = inverted)"};
// A two-bit field has four codes; the reserved one keeps its row so that a projector holding 3 can
// still be shown.
const char* const kDisplayReferenceRows[] = {"Not Used", "Use assigned GPI (polarity = true)",
                                             "Use assigned GPI (polarity = inverted)", "<reserved>"};
const char* const kDominanceRows[] = {"Left (L1R1 L2R2)", "Right (R1L1 R2L2)"};
const char* const kPolarityRows[] = {"True", "Inverted"};

// The phase in degrees as its signed 16-bit code; the top of the range saturates.
int16_t PhaseCode(double degrees) {
    // 180 degrees would scale to 32768, which does not fit a signed 16-bit code and would come
    // back as -180.
    if (degrees > 179.994) return 0x7FFF;
    // Adding 0.5 before floor rounds to the nearest code: 90 degrees gives 16384 and -180 gives
    // -32768, the lowest code that fits.
    return static_cast<int16_t>(static_cast<int32_t>(std::floor(degrees * 65536 / 360 + 0.5)));
}

}  // namespace

// A change in one box sends the whole configuration, since the seven fields share one message. The
// edits are applied when they lose the focus; delay and phase share a handler because they also
// travel together.
BEGIN_MESSAGE_MAP(C3DControlDlg, CDialog)
ON_CBN_SELCHANGE(IDC_3D_INPUT_REFERENCE, &C3DControlDlg::OnSelectionChanged)
ON_CBN_SELCHANGE(IDC_3D_INPUT_GPI, &C3DControlDlg::OnSelectionChanged)
ON_CBN_SELCHANGE(IDC_3D_DISPLAY_REFERENCE, &C3DControlDlg::OnSelectionChanged)
ON_CBN_SELCHANGE(IDC_3D_DISPLAY_GPI, &C3DControlDlg::OnSelectionChanged)
ON_CBN_SELCHANGE(IDC_3D_DOMINANCE, &C3DControlDlg::OnSelectionChanged)
ON_CBN_SELCHANGE(IDC_3D_OUTPUT_POLARITY, &C3DControlDlg::OnSelectionChanged)
ON_CBN_SELCHANGE(IDC_3D_OUTPUT_GPO, &C3DControlDlg::OnSelectionChanged)
ON_EN_KILLFOCUS(IDC_3D_DARK_TIME, &C3DControlDlg::OnDarkTimeDone)
ON_EN_KILLFOCUS(IDC_3D_DELAY, &C3DControlDlg::OnDelayAndPhaseDone)
ON_EN_KILLFOCUS(IDC_3D_PHASE, &C3DControlDlg::OnDelayAndPhaseDone)
END_MESSAGE_MAP()

C3DControlDlg::C3DControlDlg(CWnd* parent) : CDialog(IDD_3D_CONTROL, parent) {}
C3DControlDlg::~C3DControlDlg() = default;

// The boxes are bound as controls, so their rows are read and set directly and UpdateData moves
// only the edit values. The ranges of dark time and delay are those of uint16_t and int16_t, which
// keeps the casts in the apply methods lossless.
void C3DControlDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 7; ++i) DDX_Control(pDX, kBoxIds[i], m_boxes[i]);
    DDX_TextRange(pDX, IDC_3D_DARK_TIME, m_darkTime, 0, 65535);
    DDX_Text(pDX, IDC_3D_ACTUAL_DARK_TIME, m_actualDarkTime);
    DDX_TextRange(pDX, IDC_3D_DELAY, m_delay, -32768, 32767);
    DDX_TextRange(pDX, IDC_3D_PHASE, m_phase, -180, 180);
}

// The base call comes first because it attaches the boxes that are filled next. The version check
// precedes the first read, so with older software the three read flags stay false and nothing can
// be sent.
bool C3DControlDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const char* row : kInputReferenceRows) m_boxes[kInputReference].AddString(row);
    for (const char* row : kDisplayReferenceRows) m_boxes[kDisplayReference].AddString(row);
    for (const char* row : kDominanceRows) m_boxes[kDominance].AddString(row);
    for (const char* row : kPolarityRows) m_boxes[kPolarity].AddString(row);
    // With "None" as row 0, row n is GPI n and the row number can be sent unchanged.
    for (int box : {kInputGpi, kDisplayGpi}) {
        m_boxes[box].AddString("None");
        for (int i = 1; i <= 8; ++i) m_boxes[box].AddString("GPI " + std::to_string(i));
    }
    m_boxes[kGpo].AddString("None");
    for (int i = 1; i <= 7; ++i) m_boxes[kGpo].AddString("GPO " + std::to_string(i));

    uint32_t version = 0;
    // Only a version that was really read can close the dialog; a failed query goes on to ReadAll,
    // which then shows what could be read.
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->QueryVersion(kMainApplication, version) == kCmd2Ok &&
        (version & 0xFFFF) < kFirst3dBuild) {
        AfxMessageBox("Projector software too old for 3D Control !!\r\nRelease 8.0 or later required.");
        EndDialog(IDCANCEL);
        return true;
    }
    ReadAll();
    return true;
}

// Enter in one of the three edits applies it without waiting for the focus to leave. The message
// is still passed on, so the dialog's normal handling of Enter follows.
bool C3DControlDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd->parent == GetSafeHwnd()) {
        if (pMsg->hwnd->id == IDC_3D_DARK_TIME) ApplyDarkTime();
        else if (pMsg->hwnd->id == IDC_3D_DELAY || pMsg->hwnd->id == IDC_3D_PHASE) ApplyDelayAndPhase();
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- the configuration ----------------------------------------------------------------------

int C3DControlDlg::Send3dConfig() {
    // Boxes left empty by a failed read would otherwise go out as zeros and switch 3D off.
    if (!m_configRead || g_pCmd2Protocol == nullptr) return 0;
    int v[7];
    for (int i = 0; i < 7; ++i) {
        const int row = m_boxes[i].GetCurSel();
        // An empty box reports -1, which would set every bit once combined below, so anything
        // outside the field's range becomes 0.
        v[i] = row >= 0 && row <= kFieldMax[i] ? row : 0;
    }
    // Bits 0-3 hold the input reference, 4-5 the display reference, 6 the polarity and 7 the
    // dominance. Input row 4, display row 1, polarity 0 and dominance 1 give 0x94.
    const uint8_t byte0 = static_cast<uint8_t>(v[kInputReference] | v[kDisplayReference] << 4 | v[kPolarity] << 6 |
                                               v[kDominance] << 7);
    // These three fields sit in the high half of their bytes: GPI 8 becomes 0x80 and GPO 7 becomes
    // 0x70.
    return g_pCmd2Protocol->Set3dControl(byte0, static_cast<uint8_t>(v[kInputGpi] << 4),
                                         static_cast<uint8_t>(v[kDisplayGpi] << 4), static_cast<uint8_t>(v[kGpo] << 4));
}

// Unpacks the layout Send3dConfig builds, and sets the flag that lets it send. A code without a
// row leaves its box empty instead of showing a wrong choice.
void C3DControlDlg::Read3dConfig() {
    uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    m_configRead = g_pCmd2Protocol != nullptr && g_pCmd2Protocol->Query3dControl(b0, b1, b2, b3) == kCmd2Ok;
    if (!m_configRead) {
        for (CComboBox& box : m_boxes) box.SetCurSel(-1);
    } else {
        const int inputReference = b0 & 0x0F;
        m_boxes[kInputReference].SetCurSel(inputReference <= 9 ? inputReference : -1);
        m_boxes[kDominance].SetCurSel(b0 >> 7);
        // Below 0x90 the high half is at most 8, the last GPI row; the low half is ignored.
        m_boxes[kInputGpi].SetCurSel(b1 < 0x90 ? b1 >> 4 : -1);
        m_boxes[kDisplayReference].SetCurSel((b0 >> 4) & 3);
        m_boxes[kDisplayGpi].SetCurSel(b2 < 0x90 ? b2 >> 4 : -1);
        m_boxes[kPolarity].SetCurSel((b0 >> 6) & 1);
        // Bit 7 set would mean 8 or more, past the last row, GPO 7.
        m_boxes[kGpo].SetCurSel(b3 & 0x80 ? -1 : b3 >> 4);
    }
    UpdateData(false);
}

// A refused change puts the boxes back to the projector's values. After a failed read nothing is
// sent, so the same path serves as a new attempt to read.
void C3DControlDlg::OnSelectionChanged() {
    if (Send3dConfig() != kCmd2Ok) ReadAll();
}

// ---- dark time ------------------------------------------------------------------------------

void C3DControlDlg::ReadDarkTime() {
    uint16_t setting = 0, actual = 0;
    m_darkTimeRead = g_pCmd2Protocol != nullptr && g_pCmd2Protocol->Query3dDarkTimeAdjustment(setting, actual) == kCmd2Ok;
    // Zeros are shown after a failure, and the cleared flag keeps them from being sent back.
    if (!m_darkTimeRead) setting = actual = 0;
    m_darkTime = setting;
    m_actualDarkTime = std::to_string(actual);
    UpdateData(false);
}

// An out-of-range entry stops here with nothing sent. Otherwise the setting is sent, the projector
// gets time to settle and both values are read back, even after a refusal.
void C3DControlDlg::ApplyDarkTime() {
    if (!UpdateData(true)) return;
    if (!m_darkTimeRead || g_pCmd2Protocol == nullptr) {
        ReadAll();
        return;
    }
    const int result = g_pCmd2Protocol->Set3dDarkTimeAdjustment(static_cast<uint16_t>(m_darkTime));
    LinkClock().Sleep(kDarkTimeSettleMs);
    ReadDarkTime();
    // The dark time is already fresh here; a refusal also refreshes the other two parts.
    if (result != kCmd2Ok) ReadAll();
}

// ---- delay and phase ------------------------------------------------------------------------

void C3DControlDlg::ReadDelayAndPhase() {
    int16_t delay = 0, phase = 0;
    m_delayAndPhaseRead =
        g_pCmd2Protocol != nullptr && g_pCmd2Protocol->Query3dLrOutputReferenceDelay(delay, phase) == kCmd2Ok;
    if (!m_delayAndPhaseRead) delay = phase = 0;
    m_delay = delay;
    m_phase = RoundForDisplayPhase(phase);
    UpdateData(false);
}

// Both values go out in one message, so changing one resends the other as shown.
void C3DControlDlg::ApplyDelayAndPhase() {
    if (!UpdateData(true)) return;
    if (!m_delayAndPhaseRead || g_pCmd2Protocol == nullptr) {
        ReadAll();
        return;
    }
    // 45.1 degrees scales to 8210.2 and is sent as 8210; the field then shows that code's value,
    // not the typed one.
    const int16_t code = PhaseCode(m_phase);
    m_phase = RoundForDisplayPhase(code);
    UpdateData(false);
    // The rounded phase is already on screen, so a refusal has to read the held values back over
    // it.
    if (g_pCmd2Protocol->Set3dLrOutputReferenceDelay(static_cast<int16_t>(m_delay), code) != kCmd2Ok) ReadAll();
}

// ---- the whole dialog -----------------------------------------------------------------------

void C3DControlDlg::ReadAll() {
    // Each read keeps its own flag, so one that fails blocks sending for its own part only.
    Read3dConfig();
    ReadDarkTime();
    ReadDelayAndPhase();
}

// The base method would close the dialog, so it is not called. Reading again can also re-enable a
// part whose last read failed.
void C3DControlDlg::OnOK() { ReadAll(); }

void C3DControlDlg::OnCancel() { CDialog::OnCancel(); }
