/*
 * Shows one projector timer at a time and changes it over CMD2. The combo box's selection index
 * serves as the timer number, and ReadTimer turns the reply into the check box and the count.
 * Switching and resetting both go through SendTimerCommand, which sends one data byte and then
 * reads the timer back, so the dialog shows what the projector reports and not what was asked for.
 */
#include "display/timers_dlg.h"

#include "link/cmd2_protocol.h"
#include "resources/kinetra/display_dialogs_resources.h"

namespace {

constexpr int kTimers = 16;
constexpr uint8_t kTimerOff = 0;
constexpr uint8_t kTimerReset = 2;

// The length is tested before byte 0 is read. A reply with a state other than 0 or 1 is turned
// down, while the count bytes after it may be absent.
bool StateValid(const CProjMsg& reply) { return reply.Length() >= 1 && reply.DataByte(0) <= 1; }

constexpr Cmd2Op kTimersQuery{.name = "CMD2_TIMERS", .cmd2 = CMD2_TIMERS, .wording = Cmd2Wording::F,
                              .dataValid = StateValid};
constexpr Cmd2Op kTimersSet{.name = "CMD2_TIMERS", .cmd2 = CMD2_TIMERS, .kind = Cmd2Kind::Set,
                            .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                            .success = Cmd2Success::CommandSucceeded};

}  // namespace

BEGIN_MESSAGE_MAP(CTimersDlg, CDialog)
ON_CBN_SELCHANGE(IDC_TIMERS_TIMER, &CTimersDlg::OnTimerChanged)
ON_BN_CLICKED(IDC_TIMERS_ON, &CTimersDlg::OnTimerOn)
ON_BN_CLICKED(IDC_TIMERS_RESET, &CTimersDlg::OnReset)
ON_BN_CLICKED(IDC_TIMERS_UPDATE, &CTimersDlg::OnUpdate)
END_MESSAGE_MAP()

CTimersDlg::CTimersDlg(CWnd* parent) : CDialog(IDD_TIMERS, parent) { RegisterDisplayDialogsResources(); }

CTimersDlg::~CTimersDlg() = default;

void CTimersDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TIMERS_TIMER, m_timer);
    DDX_Check(pDX, IDC_TIMERS_ON, m_timerOn);
    // The field gets a local copy, so text exchanged from the dialog never changes m_count; only
    // ReadTimer does.
    std::string count = std::to_string(m_count);
    DDX_Text(pDX, IDC_TIMERS_COUNT, count);
}

bool CTimersDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The entries must stay in numeric order, since ReadTimer and SendTimerCommand send the
    // selected index itself as the timer number.
    for (int i = 0; i < kTimers; ++i) m_timer.AddString("Timer " + std::to_string(i));
    m_timer.SetCurSel(0);
    if (ReadTimer() == 0) AfxMessageBox("An error occurred while retrieving information !!");
    return true;
}

int CTimersDlg::ReadTimer() {
    const int timer = m_timer.GetCurSel();
    if (timer < 0) return 1;
    CProjMsg reply;
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->Execute(kTimersQuery, timer, reply) == kCmd2Ok) {
        // UpdateData(true) overwrites m_timerOn with the user's click but leaves m_stateRead
        // alone, so the click can be undone later.
        m_timerOn = m_stateRead = reply.DataByte(0);
        // Bytes a short reply lacks count as 0.
        m_count = static_cast<int>(reply.DataDword(1));
        UpdateData(false);
        return 1;
    }
    // Nothing more is read or sent until the user chooses a timer again.
    m_timer.SetCurSel(-1);
    m_timerOn = m_stateRead = 0;
    m_count = 0;
    UpdateData(false);
    return 0;
}

int CTimersDlg::SendTimerCommand(int value) {
    const int timer = m_timer.GetCurSel();
    if (timer < 0) {
        // The box shows the state as last read, not a click that was never sent.
        m_timerOn = m_stateRead;
        UpdateData(false);
        return -1;
    }
    const uint8_t data = static_cast<uint8_t>(value);
    // The result is not looked at: the read that follows shows the state, whether or not the
    // command took effect.
    if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->Execute(kTimersSet, timer, &data, 1);
    return ReadTimer();
}

void CTimersDlg::OnTimerChanged() {
    UpdateData(true);
    ReadTimer();
}

void CTimersDlg::OnTimerOn() {
    // Brings the new check mark into m_timerOn before it is turned into the value to send.
    UpdateData(true);
    SendTimerCommand(m_timerOn ? 1 : kTimerOff);
}

void CTimersDlg::OnReset() {
    const int timer = m_timer.GetCurSel();
    if (timer < 0) return;
    // A reset loses the count for good (an operating-hours counter's among them): asked first.
    const std::string name = "Timer " + std::to_string(timer);
    if (MessageBox("Reset the count of " + name + " to 0 ??\r\n(The count cannot be restored.)", "Timers",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    SendTimerCommand(kTimerReset);
}

void CTimersDlg::OnUpdate() {
    if (ReadTimer() == 0) AfxMessageBox("An error occurred while retrieving information !!");
}
