// The key dialog. The records are enciphered with RC4 under a key agreed by an elliptic-curve
// exchange; the protocol fixes both (a 56-bit key, no authentication of the projector's point),
// so the dialog at least refuses points a weak key would come from and wipes every secret.
#include "files/le_keys_dlg.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "files/le_key_file.h"
#include "link/cmd2_protocol.h"
#include "link/curve_constants.h"
#include "link/key_agreement.h"
#include "link/secure_exchange.h"
#include "linkui/progress_dlg.h"
#include "platform/format.h"
#include "resources/kinetra/security_resources.h"

namespace {

constexpr int kListRoom = 4096;
constexpr int kTransferSteps = 5;
constexpr char kErrorTitle[] = "ERROR";
constexpr char kStep1Failed[] = "ERROR: Key-data transfer failed (step 1) !!";
constexpr char kStep2Failed[] = "ERROR: Key-data transfer failed (step 2) !!";
constexpr char kStep3Failed[] = "ERROR: Key-data transfer failed !!";
// The order must match the entries of current and next in UpdateKeyList, which are paired with
// these names by index.
const char* const kInputNames[4] = {"292-A", "292-B", "DVI-A", "DVI-B"};

// The field tables of the dialog's exchanges, built by the first transfer of the run.
bool g_keyTablesBuilt = false;

// The secrets of one transfer, cleared on every way out.
struct TransferSecrets {
    uint8_t key[kExchangeKeyBytes] = {};
    Rc4State rc4{};
    std::vector<uint8_t> enciphered;
    TransferSecrets() = default;
    TransferSecrets(const TransferSecrets&) = delete;
    TransferSecrets& operator=(const TransferSecrets&) = delete;
    ~TransferSecrets() {
        lekeys::Wipe(enciphered.data(), enciphered.size());
        lekeys::Wipe(key, sizeof key);
        lekeys::Wipe(&rc4, sizeof rc4);
    }
};

}  // namespace

BEGIN_MESSAGE_MAP(CLeKeysDlg, CDialog)
    ON_BN_CLICKED(IDC_LEKEYS_UPDATE, &CLeKeysDlg::OnUpdateKeyList)
    ON_BN_CLICKED(IDC_LEKEYS_DESTROY, &CLeKeysDlg::OnDestroyKey)
    ON_BN_CLICKED(IDC_LEKEYS_DESTROY_ALL, &CLeKeysDlg::OnDestroyAllKeys)
    ON_BN_CLICKED(IDC_LEKEYS_TRANSFER, &CLeKeysDlg::OnManualKeyTransfer)
END_MESSAGE_MAP()

CLeKeysDlg::CLeKeysDlg(CWnd* parent) : CDialog(IDD_LE_KEYS, parent) {}

CLeKeysDlg::~CLeKeysDlg() = default;

void ShowLeKeysDialog(CWnd* parent) {
    // The dialog lives on the stack, so its path and texts last only until DoModal returns.
    CLeKeysDlg dlg(parent);
    dlg.DoModal();
}

void CLeKeysDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LEKEYS_KEY_ID, m_keyIdEdit);
    DDX_Text(pDX, IDC_LEKEYS_PRESENT, m_keysText);
    DDX_Text(pDX, IDC_LEKEYS_CURRENT_NEXT, m_currentNextText);
}

// The base class goes first, so that the data exchange has attached m_keyIdEdit before its mask
// and value are set.
bool CLeKeysDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_keyFilePath.clear();
    m_keyIdEdit.SetMask("0x????????", '0');
    m_keyIdEdit.SetValue(0, 8);
    UpdateKeyList();
    return true;
}

// The key list and the port keys are asked for separately, and a failure shows "<ERROR>" only in
// its own field. Without a protocol object both fields stay as they were.
void CLeKeysDlg::UpdateKeyList() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return;
    std::vector<uint32_t> ids(kListRoom);
    // count goes in as the room in ids and is read afterwards as the number of ids received. The
    // sort and the loop below rely on it being at most 4096.
    int count = kListRoom;
    if (lib->GetKeyQueryList(ids.data(), count) != kCmd2Ok) {
        m_keysText = "<ERROR>";
    } else if (count == 0) {
        m_keysText = "<NONE>";
    } else {
        // Only the received ids are sorted. The rest of the vector is still zero and would
        // otherwise move to the front.
        std::sort(ids.begin(), ids.begin() + count);
        m_keysText.clear();
        for (int i = 0; i < count; ++i) m_keysText += StrPrintf("0x%08X\r\n", ids[static_cast<size_t>(i)]);
    }
    // Left unset on purpose of the query: both arrays are read only after it has returned kCmd2Ok.
    uint32_t current[4], next[4];
    if (lib->GetKeyQueryPortKeys(current, next) != kCmd2Ok) {
        m_currentNextText = "<ERROR>";
    } else {
        m_currentNextText.clear();
        for (int i = 0; i < 4; ++i)
            m_currentNextText += StrPrintf("%s: 0x%08X  /  0x%08X\r\n", kInputNames[i], current[i], next[i]);
    }
    SetDlgItemText(IDC_LEKEYS_PRESENT, m_keysText);
    SetDlgItemText(IDC_LEKEYS_CURRENT_NEXT, m_currentNextText);
}

void CLeKeysDlg::OnDestroyKey() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    // The lists are fetched again only after the projector accepted the command, so a failure
    // leaves the old view in place.
    if (lib != nullptr && lib->SetDestroyKeyById(m_keyIdEdit.GetValue()) == kCmd2Ok) UpdateKeyList();
}

void CLeKeysDlg::OnDestroyAllKeys() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return;
    // Every key of every input goes at once, and only a new key file brings them back.
    if (AfxMessageBox("All link-encryption keys in the projector will be destroyed.\r\nDestroy All Keys ??",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (lib->SetDestroyKeyAll() == kCmd2Ok) UpdateKeyList();
}

void CLeKeysDlg::OnManualKeyTransfer() {
    // The path of the last chosen file is proposed again while the dialog is open. OFN_NOCHANGEDIR
    // keeps the program's working directory as it is.
    CFileDialog dlg(true, std::string(), m_keyFilePath,
                    OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, std::string(), this);
    dlg.SetTitle("Select LE Key File...");
    // Cancel sends nothing, not even the file of an earlier transfer.
    if (dlg.DoModal() != IDOK) return;
    m_keyFilePath = dlg.GetPathName();
    if (m_keyFilePath.empty()) return;

    // The plain records belong to this local until the function returns, on the early returns as
    // well as after the transfer; its destructor then wipes them.
    const lekeys::FileResult file = lekeys::ReadKeyFile(m_keyFilePath);
    switch (file.status) {
    case lekeys::FileResult::NotOpened:
        return static_cast<void>(MessageBox(m_keyFilePath + " could not be opened !!", kErrorTitle, MB_OK | MB_ICONSTOP));
    case lekeys::FileResult::NoData:
        return static_cast<void>(MessageBox(m_keyFilePath + " has no data !!", kErrorTitle, MB_OK | MB_ICONSTOP));
    case lekeys::FileResult::NotKeyFile:
        return static_cast<void>(
            MessageBox(m_keyFilePath + " is not a valid LE-Key file !!", kErrorTitle, MB_OK | MB_ICONSTOP));
    case lekeys::FileResult::LineFailed:
        // The first box says what is wrong with the line, the second names the file and the line
        // number.
        MessageBox(file.error, kErrorTitle, MB_OK | MB_ICONSTOP);
        MessageBox(StrPrintf("ERROR processing LE-Key file: %s (line %d) ******", m_keyFilePath.c_str(), file.line),
                   kErrorTitle, MB_OK | MB_ICONSTOP);
        return;
    case lekeys::FileResult::Ok: break;
    }
    // This only warns, and the records that were read are still sent. With 1770 good key lines,
    // 1763 are sent and notRead is 7.
    if (file.notRead > 0)
        MessageBox(StrPrintf("One transfer takes at most %d keys:\r\n%d key(s) after line %d of %s were not read !!",
                             static_cast<int>(lekeys::kMaxRecords), file.notRead, file.lastLine,
                             m_keyFilePath.c_str()),
                   "WARNING", MB_OK | MB_ICONEXCLAMATION);
    if (TransferRecords(file.records.data(), file.records.size())) UpdateKeyList();
}

// Works in a fixed order: AgreeCipherKey fills secrets.key by way of steps 1 and 2, RC4 enciphers
// the records with that key, and step 3 sends the result. Each step needs the one before it. The
// caller's records are only read; the enciphered bytes go to a buffer of their own.
bool CLeKeysDlg::TransferRecords(const uint8_t* records, size_t length) {
    // Held in an optional so that the progress window can be destroyed before the function ends.
    std::optional<CProgressIndicatorDlg> progress(std::in_place, this);
    progress->SetRange(kTransferSteps);
    progress->SetText("Sending key-data to projector...\r\n(estimated time = 3 seconds)");
    progress->SetPos(0);
    // Takes the progress window down before the error box comes up. It returns false so that a
    // failing step can report and leave in one statement.
    auto fail = [&](const char* text) {
        progress.reset();
        MessageBox(text, kErrorTitle, MB_OK | MB_ICONSTOP);
        return false;
    };
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return fail(kStep1Failed);

    TransferSecrets secrets;
    // The two callbacks put the exchange on the link: the first hands over one point, the second
    // sends a point and takes the reply. The tables flag outlives the dialog, so a later transfer
    // can see that they exist.
    const AgreementResult agreed = AgreeCipherKey(
        [lib](uint8_t* point) { return lib->SetKeyTransferStep1(point); },
        [lib](const uint8_t* point, uint8_t* reply) { return lib->SetKeyTransferStep2(point, reply); },
        CurveParams{0, kCurveA2, kCurveA6}, &g_keyTablesBuilt, &*progress, secrets.key);
    if (agreed == AgreementResult::Step1Failed) return fail(kStep1Failed);
    if (agreed == AgreementResult::Step2Failed) return fail(kStep2Failed);

    // The key must be set before Rc4Crypt, which draws its key stream from this state and advances
    // it. RC4 keeps the length, so the output needs exactly length bytes, and step 3 sends the
    // same count.
    Rc4SetKey(&secrets.rc4, secrets.key, kExchangeKeyBytes);
    secrets.enciphered.resize(length);
    Rc4Crypt(&secrets.rc4, records, length, secrets.enciphered.data());
    if (lib->SetKeyTransferStep3(secrets.enciphered.data(), length) != kCmd2Ok) return fail(kStep3Failed);
    progress->SetPos(kTransferSteps);
    progress.reset();
    return true;
}
