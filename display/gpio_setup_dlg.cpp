// The GPIO set-up dialog. Its messages are its own: CMD2_OPTO_ISOLATED_GPI_CONFIG with the input
// edge in Cmd3 and CMD2_OPTO_ISOLATED_GPO_CONFIG with the output (and, to set it, the action).
#include "display/gpio_setup_dlg.h"

#include "link/cmd2_protocol.h"
#include "linkui/name_entry_dlg.h"

namespace {

// Two list entries for each of the eight inputs, so entry 15 is the rising edge of input 8.
// InputSelector relies on this pairing.
constexpr int kInputEdges = 16;
constexpr int kOutputs = 7;

constexpr const char* kGpiName = "CMD2_OPTO_ISOLATED_GPI_CONFIG";
constexpr const char* kGpoName = "CMD2_OPTO_ISOLATED_GPO_CONFIG";
constexpr Cmd2Op kGpiQuery{.name = kGpiName, .cmd2 = CMD2_OPTO_ISOLATED_GPI_CONFIG, .wording = Cmd2Wording::F};
constexpr Cmd2Op kGpiSet{.name = kGpiName, .cmd2 = CMD2_OPTO_ISOLATED_GPI_CONFIG, .kind = Cmd2Kind::Set,
                         .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                         .success = Cmd2Success::CommandSucceeded};
// A state the dialog names: 0 low, 1 high, 3 toggling.
constexpr Cmd2Op kGpoQuery{.name = kGpoName, .cmd2 = CMD2_OPTO_ISOLATED_GPO_CONFIG, .wording = Cmd2Wording::F,
                           .length = LengthRule::AtLeast, .lengthValue = 1, .dataValid = [](const CProjMsg& r) {
                               // 2 is refused because it is an action, a single toggle, and not a
                               // state an output can rest in. ReadOutput depends on this test: it
                               // labels whatever is neither 0 nor 1 as continuous toggle.
                               const uint8_t s = r.DataByte(0);
                               return s == 0 || s == 1 || s == 3;
                           }};
constexpr Cmd2Op kGpoSet{.name = kGpoName, .cmd2 = CMD2_OPTO_ISOLATED_GPO_CONFIG, .kind = Cmd2Kind::Set,
                         .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                         .success = Cmd2Success::CommandSucceeded};

// Entry i: input i / 2 + 1, falling edge for even i, rising for odd.
uint8_t InputSelector(int entry) { return static_cast<uint8_t>((entry / 2 + 1) * 16 + entry % 2); }

}  // namespace

BEGIN_MESSAGE_MAP(CGpioSetupDlg, CDialog)
ON_CBN_SELCHANGE(IDC_GPIO_GPI_LIST, &CGpioSetupDlg::OnInputChanged)
ON_CBN_SELCHANGE(IDC_GPIO_GPO_LIST, &CGpioSetupDlg::OnOutputChanged)
ON_BN_CLICKED(IDC_GPIO_UPDATE, &CGpioSetupDlg::OnUpdate)
ON_BN_CLICKED(IDC_GPIO_SELECT_MACRO, &CGpioSetupDlg::OnSelectMacro)
ON_BN_CLICKED(IDC_GPIO_SET_LOW, &CGpioSetupDlg::OnSetLow)
ON_BN_CLICKED(IDC_GPIO_SET_HIGH, &CGpioSetupDlg::OnSetHigh)
ON_BN_CLICKED(IDC_GPIO_GENERATE_TOGGLE, &CGpioSetupDlg::OnGenerateToggle)
ON_BN_CLICKED(IDC_GPIO_CONTINUOUS_TOGGLE, &CGpioSetupDlg::OnContinuousToggle)
END_MESSAGE_MAP()

CGpioSetupDlg::CGpioSetupDlg(CWnd* parent) : CDialog(IDD_GPIO_SETUP, parent) {}
CGpioSetupDlg::~CGpioSetupDlg() = default;

void CGpioSetupDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GPIO_GPI_LIST, m_inputList);
    DDX_Control(pDX, IDC_GPIO_GPO_LIST, m_outputList);
    DDX_Text(pDX, IDC_GPIO_MACRO_NAME, m_macroName);
    DDX_Text(pDX, IDC_GPIO_STATE, m_stateText);
}

bool CGpioSetupDlg::OnInitDialog() {
    // The base call comes first because it runs the exchange that attaches m_inputList and
    // m_outputList to their controls. Filling the lists before it would have no window to act on.
    CDialog::OnInitDialog();
    for (int i = 0; i < kInputEdges; ++i)
        m_inputList.AddString("Ext GPI " + std::to_string(i / 2 + 1) + (i % 2 ? " Rising Edge" : " Falling Edge"));
    for (int j = 0; j < kOutputs; ++j) m_outputList.AddString("Ext GPO " + std::to_string(j + 1));
    // Selecting from code raises no selection-change notification, so the two reads below have to
    // be called explicitly.
    m_inputList.SetCurSel(0);
    m_outputList.SetCurSel(0);
    ReadInput();
    ReadOutput();
    return true;
}

void CGpioSetupDlg::OnUpdate() {
    ReadInput();
    ReadOutput();
}

// Asks the projector for the macro of the selected edge. Entry 5, for example, is the rising edge
// of input 3, and its selector is (5 / 2 + 1) * 16 + 1 = 49, or 0x31.
int CGpioSetupDlg::ReadInput() {
    const int entry = m_inputList.GetCurSel();
    if (entry < 0) return 0;
    CProjMsg msg;
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->Execute(kGpiQuery, InputSelector(entry), msg) == kCmd2Ok) {
        // The name is taken by the reply's length, not up to a NUL, so an empty reply gives an
        // empty name and still counts as read.
        m_macroName.assign(reinterpret_cast<const char*>(msg.m_data), static_cast<size_t>(msg.ClampedLength()));
        UpdateData(false);
        return 1;
    }
    // With the selection gone, OnUpdate and OnSelectMacro do nothing for inputs until the user
    // picks an entry again.
    m_inputList.SetCurSel(-1);
    m_macroName.clear();
    UpdateData(false);
    return 0;
}

void CGpioSetupDlg::OnSelectMacro() {
    // The entry is fixed before the name dialog opens, so the name entered there goes to the edge
    // it was asked for.
    const int entry = m_inputList.GetCurSel();
    if (entry < 0) return;
    CNameEntryDlg dlg(this);
    dlg.SetPrompt("Enter new macro name for selected GPI:\r\n(without standard extension)");
    dlg.SetName(m_macroName);
    if (dlg.DoModal() != IDOK) return;
    // An unchanged name ends here without a message to the projector.
    if (dlg.GetName() == m_macroName) {
        AfxMessageBox("Object name was not changed !!");
        return;
    }
    m_macroName = dlg.GetName();
    UpdateData(false);
    if (g_pCmd2Protocol != nullptr)
        g_pCmd2Protocol->Execute(kGpiSet, InputSelector(entry), m_macroName.data(), m_macroName.size());
    // Whatever the outcome, the name shown is the projector's.
    ReadInput();
}

int CGpioSetupDlg::ReadOutput() {
    const int entry = m_outputList.GetCurSel();
    if (entry < 0) return 0;
    CProjMsg msg;
    // The query numbers outputs from 1 while the list counts from 0.
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->Execute(kGpoQuery, entry + 1, msg) == kCmd2Ok) {
        const uint8_t state = msg.DataByte(0);
        m_stateText = state == 0 ? "Low" : state == 1 ? "High" : "Continuous Toggle";
        UpdateData(false);
        return 1;
    }
    m_outputList.SetCurSel(-1);
    m_stateText.clear();
    UpdateData(false);
    return 0;
}

// Packs the output number into the high four bits and the action into the low four: entry 2 with
// action 1 gives 3 * 16 + 1 = 49. The result of the command is not examined; the state read back
// afterwards tells what the output does.
int CGpioSetupDlg::SetOutput(int action) {
    const int entry = m_outputList.GetCurSel();
    if (entry < 0) return -1;
    if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->Execute(kGpoSet, (entry + 1) * 16 + action);
    return ReadOutput();
}
