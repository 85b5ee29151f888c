#include "console/login_dlg.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "link/cmd2_protocol.h"
#include "link/curve_constants.h"
#include "link/key_agreement.h"
#include "linkui/progress_dlg.h"
#include "link/secure_exchange.h"
#include "resources/kinetra/login_resources.h"

namespace {

constexpr char kProgressText[] =
    "Attempting to login to projector...\r\nPlease wait for response (less than 3 seconds)...";
constexpr int kProgressSteps = 5;
constexpr char kStep1Failed[] = "ERROR: Login failed (step 1) !!";
constexpr char kStep2Failed[] = "ERROR: Login failed (step 2) !!";
constexpr char kLoginFailed[] = "ERROR: Login failed !!";
constexpr char kErrorTitle[] = "ERROR";

bool g_fieldTablesBuilt = false;

static_assert(2 * kLoginFieldChars == kCmd2LoginBlockBytes);

// The projector's curve, built for each exchange.
CurveParams LoginCurve() { return CurveParams{kCurveFormFlag, kCurveA2, kCurveA6}; }

// The secrets of one attempt, cleared on every way out.
struct AttemptSecrets {
    uint8_t key[kExchangeKeyBytes] = {};
    uint8_t block[kCmd2LoginBlockBytes] = {};
    AttemptSecrets() = default;
    AttemptSecrets(const AttemptSecrets&) = delete;
    AttemptSecrets& operator=(const AttemptSecrets&) = delete;
    ~AttemptSecrets() { explicit_bzero(this, sizeof *this); }
};

// User identifier in bytes 0-31, password in 32-63, each zero-padded and without a terminator
// when it fills its field.
void FillLoginBlock(const std::string& userId, const std::string& password, uint8_t block[kCmd2LoginBlockBytes]) {
    std::memset(block, 0, kCmd2LoginBlockBytes);
    std::memcpy(block, userId.data(), std::min(userId.size(), kLoginFieldChars));
    std::memcpy(block + kLoginFieldChars, password.data(), std::min(password.size(), kLoginFieldChars));
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool LoginToProjector(CWnd* owner, const std::string& userId, const std::string& password) {
    std::optional<CProgressIndicatorDlg> progress(std::in_place, owner);
    progress->SetRange(kProgressSteps);
    progress->SetText(kProgressText);
    progress->SetPos(0);
    // The indicator goes first: it must not stand over the box that reports the failure.
    auto fail = [&](const char* text) {
        progress.reset();
        fw::ShowMessageBox(owner, text, kErrorTitle, MB_OK | MB_ICONSTOP);
        return false;
    };

    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return fail(kStep1Failed);
    AttemptSecrets secrets;
    const AgreementResult agreed = AgreeCipherKey(
        [lib](uint8_t* point) { return lib->SetLoginStep1(point); },
        [lib](const uint8_t* point, uint8_t* reply) { return lib->SetLoginStep2(point, reply); }, LoginCurve(),
        &g_fieldTablesBuilt, &*progress, secrets.key);
    if (agreed == AgreementResult::Step1Failed) return fail(kStep1Failed);
    if (agreed == AgreementResult::Step2Failed) return fail(kStep2Failed);

    FillLoginBlock(userId, password, secrets.block);
    Rc4SetKey(secrets.key, kExchangeKeyBytes);
    Rc4Crypt(secrets.block, kCmd2LoginBlockBytes, secrets.block);
    if (lib->SetLoginStep3(secrets.block) != kCmd2Ok) return fail(kLoginFailed);
    progress->SetPos(kProgressSteps);
    progress.reset();
    return true;
}

// ---- CProjectorLoginDlg ----

BEGIN_MESSAGE_MAP(CProjectorLoginDlg, CDialog)
    ON_BN_CLICKED(IDOK, &CProjectorLoginDlg::OnOK)
    ON_EN_CHANGE(IDC_LOGIN_USER_ID, &CProjectorLoginDlg::OnUserIdChange)
    ON_EN_CHANGE(IDC_LOGIN_PASSWORD, &CProjectorLoginDlg::OnPasswordChange)
END_MESSAGE_MAP()

CProjectorLoginDlg::CProjectorLoginDlg(CWnd* parent) : CDialog(IDD_PROJECTOR_LOGIN, parent) {}

CProjectorLoginDlg::CProjectorLoginDlg(int templateId, CWnd* parent) : CDialog(templateId, parent) {}

CProjectorLoginDlg::~CProjectorLoginDlg() { explicit_bzero(m_password.data(), m_password.size()); }

void CProjectorLoginDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGIN_USER_ID, m_userIdEdit);
    DDX_Text(pDX, IDC_LOGIN_USER_ID, m_userId);
    DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_password);
}

bool CProjectorLoginDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_userIdEdit.SetFocus();
    return false;  // the focus has been set
}

void CProjectorLoginDlg::OnOK() {
    if (!UpdateData(true)) return;
    m_succeeded = LoginToProjector(this, m_userId, m_password);
    CDialog::OnOK();
}

bool CProjectorLoginDlg::GetResult(std::string& userId, std::string& password) const {
    if (!m_succeeded) return false;
    userId = m_userId;
    password = m_password;
    return true;
}

namespace {

// Keeps an edit within the field's size as the user types: of what was just put in before the
// caret, the part beyond the limit is taken out again, as an edit with a text limit refuses it.
// A text the program set (the caret at the start) is cut at its end.
void KeepWithinField(CWnd* control) {
    auto* edit = dynamic_cast<CEdit*>(control);
    if (edit == nullptr) return;
    std::string text = edit->GetWindowText();
    if (text.size() <= kLoginFieldChars) return;
    const std::size_t excess = text.size() - kLoginFieldChars;
    int start = 0, end = 0;
    edit->GetSel(start, end);
    const std::size_t caret = static_cast<std::size_t>(std::max(start, end));
    std::size_t from = caret >= excess && caret <= text.size() ? caret - excess : kLoginFieldChars;
    std::size_t to = caret >= excess && caret <= text.size() ? caret : text.size();
    // Whole characters only.
    while (from > 0 && IsContinuationByte(text[from])) --from;
    text.erase(from, to - from);
    edit->SetWindowText(text);  // reports a change again, now within the limit
    edit->SetSel(static_cast<int>(from), static_cast<int>(from));
}

}  // namespace

void CProjectorLoginDlg::OnUserIdChange() { KeepWithinField(GetDlgItem(IDC_LOGIN_USER_ID)); }

void CProjectorLoginDlg::OnPasswordChange() { KeepWithinField(GetDlgItem(IDC_LOGIN_PASSWORD)); }
