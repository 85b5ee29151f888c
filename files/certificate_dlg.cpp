// The Certificates dialog. The projector's texts are stored byte for byte as it returned them;
// the private-key files are created with mode 0600 and every buffer that held a key is wiped
// before the handler returns.
#include "files/certificate_dlg.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "link/cmd2_protocol.h"
#include "linkui/progress_dlg.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/settings.h"
#include "resources/kinetra/security_resources.h"

namespace {

// Must stay within 16 bits: SecretBuffer::length is a uint16_t that starts at this value, and
// ReadInstallFile narrows a file's size to it.
constexpr uint16_t kBufferBytes = 10000;
constexpr size_t kFolderMax = 1023;
constexpr mode_t kPrivateMode = 0600;

// A text buffer of the dialog's size that is cleared when it goes.
struct SecretBuffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kBufferBytes);
    // Starts as the capacity. Once a buffer is filled it is the count of bytes in use, and the
    // rest of the array stays zero.
    uint16_t length = kBufferBytes;
    SecretBuffer() = default;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer() { Wipe(bytes.data(), bytes.size()); }
    static void Wipe(void* p, size_t n) {
        // Writing through a volatile pointer keeps the compiler from dropping the loop as dead
        // stores just before the memory is freed.
        volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
        while (n--) *b++ = 0;
    }
};

// Gives fourteen digits, year first and seconds last, then Z, so names with the same prefix sort
// by time. Each handler calls it once and puts the result in both file names, which keeps a pair
// recognisable.
std::string UtcStamp() {
    const std::time_t now = plat::CalendarNow();
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc);
    return text;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing
    // and brings up the replace question. A lookup that fails for another reason counts as absent,
    // because the error code overload does not throw.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A certificate or key file of at most kBufferBytes into buffer; false after its box.
bool ReadInstallFile(const std::string& path, SecretBuffer& buffer, const char* readError) {
    std::string bytes;
    int error = 0;
    const plat::ReadResult r = plat::ReadRegularFile(path, kBufferBytes, &bytes, nullptr, &error);
    bool ok = false;
    if (r == plat::ReadResult::TooLarge) {
        // The branches only set ok and never return, so control always reaches the wipe below. The
        // text may be a private key, and an early return here would leave it in the freed string.
        AfxMessageBox("Certificate File too big !!" + path);
    } else if (r == plat::ReadResult::Missing || r == plat::ReadResult::NotRegular ||
               (r == plat::ReadResult::Failed && (error == EACCES || error == EPERM))) {
        AfxMessageBox("File could not be opened !!" + path);
    } else if (r != plat::ReadResult::Ok) {
        AfxMessageBox(readError + path);
    } else {
        std::copy(bytes.begin(), bytes.end(), buffer.bytes.begin());
        // An empty file succeeds with length 0. For the key file that sends SetCertificate the
        // same length as choosing no key at all.
        buffer.length = static_cast<uint16_t>(bytes.size());
        ok = true;
    }
    SecretBuffer::Wipe(bytes.data(), bytes.size());
    return ok;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCertificateDlg, CDialog)
    ON_BN_CLICKED(IDC_CERT_GENERATE_CSR, &CCertificateDlg::OnGenerateCsr)
    ON_BN_CLICKED(IDC_CERT_INSTALL, &CCertificateDlg::OnInstallCertificate)
    ON_BN_CLICKED(IDC_CERT_GET_INSTALLED, &CCertificateDlg::OnGetInstalledCertificate)
END_MESSAGE_MAP()

CCertificateDlg::CCertificateDlg(CWnd* parent) : CDialog(IDD_CERTIFICATES, parent) {}

CCertificateDlg::~CCertificateDlg() = default;

void ShowCertificatesDialog(CWnd* parent) {
    CCertificateDlg dlg(parent);
    dlg.DoModal();
}

bool CCertificateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    plat::SettingsStore store(kCertificateSettingsProgram);
    std::string value;
    if (store.GetString(kCertificateSettingsKey, kCertificatePathValue, &value)) {
        // The value is cut at its first NUL before the size cap, so anything stored after a
        // terminator does not become part of the path. With no stored value the folder stays ".".
        const size_t end = value.find('\0');
        if (end != std::string::npos) value.resize(end);
        if (value.size() > kFolderMax + 1) value.resize(kFolderMax + 1);
        m_folder = value;
    }
    return true;
}

// The keys are taken before the base class sees the message, so they work whichever control has
// the focus, and returning true ends their handling. The tools call back through the ToolHost
// base, which is private, so *this converts to it only inside this class.
bool CCertificateDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5) {
        certtools::MakeTestCertificate(*this);
        return true;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F6) {
        certtools::ViewCertificate(*this);
        return true;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CCertificateDlg::SaveFolder(const std::string& path) {
    m_folder = plat::FolderPart(path);
    plat::SettingsStore store(kCertificateSettingsProgram);
    // Only the stored copy is shortened. m_folder keeps its full length, because ChooseFolderFor
    // hands it on for building the file paths of this session.
    store.SetString(kCertificateSettingsKey, kCertificatePathValue, m_folder.substr(0, kFolderMax));
}

std::string CCertificateDlg::OpenFile(const std::string& title, const std::string& folder) {
    // The flags ask the dialog to leave the working directory alone, which matters while m_folder
    // is still the relative ".". An empty result is how callers recognise Cancel.
    CFileDialog dlg(true, std::string(), std::string(),
                    OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, std::string(), this);
    dlg.SetTitle(title);
    dlg.SetInitialDir(folder);
    return dlg.DoModal() == IDOK ? dlg.GetPathName() : std::string();
}

std::string CCertificateDlg::SaveFile(const std::string& title, const std::string& folder,
                                      const std::string& proposed) {
    CFileDialog dlg(false, std::string(), proposed, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                    std::string(), this);
    dlg.SetTitle(title);
    dlg.SetInitialDir(folder);
    return dlg.DoModal() == IDOK ? dlg.GetPathName() : std::string();
}

bool CCertificateDlg::Ask(const std::string& text) {
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CCertificateDlg::Box(const std::string& text, const std::string& title, bool error) {
    MessageBox(text, title, MB_OK | (error ? MB_ICONSTOP : MB_ICONINFORMATION));
}

void CCertificateDlg::ShowProjectorFailure(int result, const char* otherText) {
    // The caller's text stands unless the result is one of the three refusals below, which have a
    // more specific explanation.
    const char* text = otherText;
    if (result == kCmd2NackAccess) text = "Invalid Access Privilege !!\r\n(check login level)";
    if (result == kCmd2NackFunction) text = "Function Not Available !!\r\n(check board type)";
    if (result == kCmd2NackUnknown) text = "Unknown Command !!\r\n(Release 10.0 or later required)";
    Box(text, "ERROR", true);
}

// Loops until there is a folder whose existing files may be replaced, or the user gives up.
// Nothing is written here, so a Yes for the first file followed by a No for the second changes
// neither.
bool CCertificateDlg::ChooseFolderFor(const char* title, const std::string& proposed, const std::string& first,
                                      const std::string& second, bool generated, std::string& folder) {
    for (;;) {
        // The name typed is not used, only its folder: the question about replacing comes
        // below, for the two files that are really written.
        CFileDialog dlg(false, std::string(), proposed, OFN_HIDEREADONLY | OFN_NOCHANGEDIR, std::string(), this);
        dlg.SetTitle(title);
        dlg.SetInitialDir(m_folder);
        if (dlg.DoModal() != IDOK) {
            if (!generated) return false;
            // The projector made this key pair for this request only; it cannot be had again.
            if (AfxMessageBox("The new key pair and its signing request have not been saved.\r\n"
                              "Discard them ??",
                              MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK)
                return false;
            continue;
        }
        // Saved before the replace questions, so after a No the dialog reopens in the folder just
        // chosen.
        SaveFolder(dlg.GetPathName());
        folder = m_folder;
        bool replace = true;
        // The names are appended directly, so the folder must end with a separator. After one No
        // the flag stops further questions and the loop starts again.
        for (const std::string* name : {&first, &second})
            if (replace && Exists(folder + *name)) replace = Ask(certtools::ReplaceQuestion(folder + *name));
        if (replace) return true;
    }
}

// The first file is finished before the key file is begun, so when the key fails the first one
// remains on disk. Either failure shows its own box, and callers just return.
bool CCertificateDlg::WriteFiles(const std::string& firstPath, const uint8_t* first, size_t firstLength,
                                 const std::string& keyPath, const uint8_t* key, size_t keyLength) {
    if (!plat::WriteFileAtomically(firstPath, std::string(reinterpret_cast<const char*>(first), firstLength), {},
                                   nullptr)) {
        AfxMessageBox("File could not be opened !!  " + firstPath);
        return false;
    }
    plat::AtomicFile out;
    plat::AtomicFile::Options owner;
    // The mode goes in with Open, not as a change after writing. The key is also written straight
    // from the caller's buffer, since a temporary string like the one used for the first file
    // would leave an unwiped copy.
    owner.mode = kPrivateMode;
    // The steps stop at the first failure, and Commit comes last so that a partly written key is
    // not put in place.
    if (!out.Open(keyPath, owner) || !out.Write(key, keyLength) || !out.Commit()) {
        out.Discard();
        AfxMessageBox("File could not be opened !!  " + keyPath);
        return false;
    }
    return true;
}

void CCertificateDlg::OnGenerateCsr() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return;
    std::optional<CProgressIndicatorDlg> progress;
    progress.emplace(this);
    // Being locals, both buffers are wiped on every way out below, including a refused request, a
    // discarded pair and a failed write.
    SecretBuffer csr, key;
    CString id;
    const int result = lib->GenerateCsr(csr.length, csr.bytes.data(), key.length, key.bytes.data(), id, &*progress);
    if (result != kCmd2Ok) return ShowProjectorFailure(result, "Generate-CSR failed !!");
    Box("Generate-CSR Complete", "SUCCESS", false);

    const std::string stamp = UtcStamp();
    const std::string csrName = "CSR-" + id + "-" + stamp + ".txt";
    const std::string keyName = "Key-" + id + "-" + stamp + ".txt";
    std::string folder;
    // Passing true makes Cancel ask for confirmation, because at this point the new key exists
    // here only in the buffer.
    if (!ChooseFolderFor("Save CSR...", csrName, csrName, keyName, true, folder)) return;
    if (!WriteFiles(folder + csrName, csr.bytes.data(), csr.length, folder + keyName, key.bytes.data(), key.length))
        return;
    Box("CSR and Key files have been created:\r\n" + folder + csrName + "\r\n" + folder + keyName, "SUCCESS", false);
}

void CCertificateDlg::OnInstallCertificate() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return;
    const std::string certificatePath = OpenFile("Select Certificate File...", m_folder);
    if (certificatePath.empty()) return;
    SaveFolder(certificatePath);
    SecretBuffer certificate, key;
    if (!ReadInstallFile(certificatePath, certificate, "Certificate File read error !!")) return;
    // Without this a skipped key would be sent as 10000 zero bytes, the buffer's initial length.
    // Cancelling the next dialog therefore installs the certificate alone.
    key.length = 0;
    // SaveFolder has just run, so this dialog opens in the certificate's folder.
    const std::string keyPath = OpenFile("Select Key File (or cancel if not needed)...", m_folder);
    if (!keyPath.empty()) {
        SaveFolder(keyPath);
        if (!ReadInstallFile(keyPath, key, "Key File read error !!")) return;
    }
    std::optional<CProgressIndicatorDlg> progress;
    progress.emplace(this);
    const int result =
        lib->SetCertificate(certificate.length, certificate.bytes.data(), key.length, key.bytes.data(), &*progress);
    if (result == kCmd2Ok)
        Box("SetCertificate Complete", "SUCCESS", false);
    else
        ShowProjectorFailure(result, "SetCertificate failed !!");
    progress.reset();
}

void CCertificateDlg::OnGetInstalledCertificate() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return;
    SecretBuffer certificate, key;
    CString id;
    const int result = lib->GetCertificate(certificate.length, certificate.bytes.data(), key.length,
                                           key.bytes.data(), id);
    if (result != kCmd2Ok) return ShowProjectorFailure(result, "Get-Certificate failed !!");
    // A successful reply can still carry nothing, so the lengths are checked before any file is
    // named. A certificate without its key also ends here, unsaved.
    if (certificate.length == 0) {
        // Calls MessageBox directly because Box offers only the error and information icons.
        MessageBox("No Certificate is installed in the projector.", "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (key.length == 0) return Box("Certificate's Key is not installed in the projector !!", "ERROR", true);

    const std::string stamp = UtcStamp();
    const std::string certificateName = "Cert-" + id + "-" + stamp + ".txt";
    const std::string keyName = "Key-" + id + "-" + stamp + ".txt";
    std::string folder;
    // Passing false lets Cancel end at once: this pair was read from the projector, not newly
    // made.
    if (!ChooseFolderFor("Save Certificate...", certificateName, certificateName, keyName, false, folder)) return;
    if (!WriteFiles(folder + certificateName, certificate.bytes.data(), certificate.length, folder + keyName,
                    key.bytes.data(), key.length))
        return;
    Box("Certificate and Key files have been created:\r\n" + folder + certificateName + "\r\n" + folder + keyName,
        "SUCCESS", false);
}
