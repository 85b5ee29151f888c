// The Certificates dialog against the simulator over TCP: the key pair and signing request
// generated in the projector and saved (the key owner-only), the installation and the read-back,
// the projector's refusals, the questions before a file is replaced or a new key pair is lost,
// and the F5 and F6 tools on the files it wrote.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/cert_tools.h"
#include "files/certificate_dlg.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "resources/kinetra/security_resources.h"
#include "simulator/commands_security.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

// A signing request as a projector's interface board makes it: RSA-2048, exponent 65537.
const std::string kCsr2048 =
    "-----BEGIN CERTIFICATE REQUEST-----\r\n"
    "MIICkzCCAXsCAQAwTjEWMBQGA1UECgwNTHVtb3JhIENpbmVtYTESMBAGA1UECwwJ\r\n"
    "UHJvamVjdG9yMREwDwYDVQQDDAhMTUlCMDQxNzENMAsGA1UELhMEYWJjPTCCASIw\r\n"
    "DQYJKoZIhvcNAQEBBQADggEPADCCAQoCggEBAM+KLWxeJNYVQC3LqPgp5d1bwMuJ\r\n"
    "USmVVk7s8YaXPJoGQtlGGqYpKht2NlBj/2mOetn++JN1Tax0TqOelbC74B0o4mcO\r\n"
    "iDRgdL6DwinWdtQ7pM/FApqob5fqQIMjdH0HvcqhHTtc7WVz3JLOcTrWX8J539Jc\r\n"
    "lcW2O6V7cKJcBxXMFFpnS6/80Z5CHSs2x0DUeqJFfKLIHbH9oJh4wda1fHdDwCqJ\r\n"
    "tGlx/wPbp1H/qsebyatl6uHIBBrEPD0m/lIHG96q9j0MH4xv6gNC7r9/RrPGLZdx\r\n"
    "yurtu13leNlWp3ZN1Ls3eS62GN3o9HG5uGziZwnQdEIYe7qSN1803FBDUycCAwEA\r\n"
    "AaAAMA0GCSqGSIb3DQEBCwUAA4IBAQBMgINwGWFsD2kmcZhyuIdn1IlwRsWL5Xde\r\n"
    "Ev2bfW5/ZXkWEnU9MnPifpGWlW5wPvFmdAga/eB4RXdoWg89vAt2VI4wgutRLBh1\r\n"
    "H4pVOOIyQUdTijkLaQsaWH7G5qdU4lS/QN/nfctBItILxwwFzKqzJbbog6/g80jr\r\n"
    "tvmVhQnbKsgYUMEzYuIljntcF2wQo1saG8UXN8eQLzZRE1AN8+07rUL65zsHGg6S\r\n"
    "zAPT87nKcG2IQY+LaieOy1QiHDRFlPL6LJqq6DUSzqgXnbBPo6MG3KPIFonmmwQK\r\n"
    "+JQxToFll4RitbKTCV9xZLjiVFvDskhbFdOfS/WCpRplpw+mLE7q\r\n"
    "-----END CERTIFICATE REQUEST-----\r\n";
const std::string kId = "4C4D494200000417";
const std::string kStamp = "20081215093000Z";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

class CertificateDlgTest : public projcommtest::ProjCommTest {
protected:
    void SetUp() override {
        ProjCommTest::SetUp();
        std::tm t{};
        t.tm_year = 108;
        t.tm_mon = 11;
        t.tm_mday = 15;
        t.tm_hour = 9;
        t.tm_min = 30;
        plat::FixCalendarTime(timegm(&t));
        certs_ = dir_ + "/certs/";
        std::filesystem::create_directory(certs_);
    }
    void TearDown() override {
        plat::FixCalendarTime(-1);
        ProjCommTest::TearDown();
    }
    void Connect(const std::function<void(sim::Config&)>& change = nullptr) {
        Start([&](sim::Config& c) {
            c.longOperationScale = 0.001;
            c.csrMs = 6000;
            c.csr = kCsr2048;
            if (change) change(c);
        });
        ConnectOverTcp();
    }
    void Open(const std::function<void(CWnd&)>& user) {
        InDialog(IDD_CERTIFICATES, [this] { ShowCertificatesDialog(&Sheet()); }, user);
    }
    Texts RequestList() {
        Texts out;
        for (const sim::Request& r : sim_->Received())
            out.push_back(std::to_string(r.frame.type) + " " + std::to_string(r.frame.cmd2) + " " +
                          std::to_string(r.frame.data.size()));
        return out;
    }
    static fw::ExpectedMessageBox Success(const std::string& text) {
        return {.text = text, .title = "SUCCESS", .icon = fw::Icon::Information};
    }
    static fw::ExpectedFileDialog SaveCsr(const std::string& folder) {
        return {.save = true, .title = "Save CSR...", .fileName = "CSR-" + kId + "-" + kStamp + ".txt",
                .initialDir = folder};
    }
    std::string StoredFolder() {
        plat::SettingsStore store(kCertificateSettingsProgram);
        std::string value;
        return store.GetString(kCertificateSettingsKey, kCertificatePathValue, &value) ? value : "<none>";
    }
    std::string CsrPath() const { return certs_ + "CSR-" + kId + "-" + kStamp + ".txt"; }
    std::string KeyPath() const { return certs_ + "Key-" + kId + "-" + kStamp + ".txt"; }
    std::string certs_;
};

TEST_F(CertificateDlgTest, GeneratedRequestAndKeyAreSavedInTheChosenFolderTheKeyForItsOwnerOnly) {
    Connect();
    EXPECT_EQ(StoredFolder(), "<none>");
    Open([&](CWnd& dlg) {
        drv.ExpectMessageBox(Success("Generate-CSR Complete"));
        // The name typed is not used: only its folder.
        drv.ExpectFileDialog(SaveCsr("."), certs_ + "mine.pem");
        drv.ExpectMessageBox(
            Success("CSR and Key files have been created:\r\n" + CsrPath() + "\r\n" + KeyPath()));
        drv.Click(dlg, IDC_CERT_GENERATE_CSR);
        drv.Verify();
    });
    EXPECT_EQ(RequestList(), (Texts{"4 154 0"}));
    EXPECT_EQ(ReadAll(CsrPath()), kCsr2048);
    EXPECT_EQ(ReadAll(KeyPath()), sim::DefaultCsrKey());
    EXPECT_EQ(ModeOf(KeyPath()), 0600);
    EXPECT_FALSE(std::filesystem::exists(certs_ + "mine.pem"));
    EXPECT_EQ(StoredFolder(), certs_);

    // The next opening starts there; F5 makes the test certificate beside the request, F6 reads
    // it back, and Install sends it with no key.
    const std::string certPath = certs_ + "Cert-" + kId + "-" + kStamp + ".txt";
    Open([&](CWnd& dlg) {
        drv.ExpectFileDialog({.save = false, .title = "Select CSR File...", .initialDir = certs_}, CsrPath());
        drv.ExpectMessageBox(Success(certtools::CheckRequest(std::vector<uint8_t>(kCsr2048.begin(), kCsr2048.end()))
                                         .message));
        drv.ExpectMessageBox(Success("Certificate file created:\r\n" + certPath));
        drv.PressKey(VK_F5);
        drv.Verify();
        const std::string pem = ReadAll(certPath);
        drv.ExpectFileDialog({.save = false, .title = "Select Certificate File...", .initialDir = certs_}, certPath);
        drv.ExpectMessageBox(Success(certtools::ShowCertificate(std::vector<uint8_t>(pem.begin(), pem.end())).message));
        drv.PressKey(VK_F6);
        drv.Verify();

        // A request under another name: its certificate goes where a save dialog says, a new
        // name allowed.
        const std::string other = certs_ + "request.pem", chosen = certs_ + "new-cert.pem";
        std::filesystem::copy_file(CsrPath(), other);
        drv.ExpectFileDialog({.save = false, .title = "Select CSR File...", .initialDir = certs_}, other);
        drv.ExpectMessageBox(Success(certtools::CheckRequest(std::vector<uint8_t>(kCsr2048.begin(), kCsr2048.end()))
                                         .message));
        drv.ExpectFileDialog({.save = true, .title = "Select Certificate File...", .initialDir = certs_}, chosen);
        drv.ExpectMessageBox(Success("Certificate file created:\r\n" + chosen));
        drv.PressKey(VK_F5);
        drv.Verify();
        EXPECT_EQ(ReadAll(chosen), pem);

        sim_->ClearReceived();
        drv.ExpectFileDialog({.save = false, .title = "Select Certificate File...", .initialDir = certs_}, certPath);
        drv.ExpectFileDialog({.save = false, .title = "Select Key File (or cancel if not needed)..."}, std::nullopt);
        drv.ExpectMessageBox(Success("SetCertificate Complete"));
        drv.Click(dlg, IDC_CERT_INSTALL);
        drv.Verify();
        EXPECT_EQ(RequestList(), (Texts{"2 155 " + std::to_string(pem.size() + 4)}));
        EXPECT_EQ(sim_->State().certificate, pem);
        EXPECT_EQ(sim_->State().certificateKey, "");
    });
}

TEST_F(CertificateDlgTest, ANewKeyPairIsDiscardedOnlyAfterTheUserAgreesAndNoFileIsReplacedUnasked) {
    Connect();
    const fw::ExpectedMessageBox discard{
        .text = "The new key pair and its signing request have not been saved.\r\nDiscard them ??",
        .icon = fw::Icon::Question, .buttons = fw::Buttons::OkCancel, .defaultButton = IDCANCEL};
    const auto replace = [](const std::string& path) {
        return fw::ExpectedMessageBox{.text = path + " already exists.\r\nDo you want to replace it?",
                                      .icon = fw::Icon::Question, .buttons = fw::Buttons::YesNo,
                                      .defaultButton = IDNO};
    };
    Open([&](CWnd& dlg) {
        // Cancel, then Cancel on the question: back to the save dialog.
        drv.ExpectMessageBox(Success("Generate-CSR Complete"));
        drv.ExpectFileDialog(SaveCsr("."), std::nullopt);
        drv.ExpectMessageBox(discard, IDCANCEL);
        drv.ExpectFileDialog(SaveCsr("."), certs_ + "x");
        drv.ExpectMessageBox(Success("CSR and Key files have been created:\r\n" + CsrPath() + "\r\n" + KeyPath()));
        drv.Click(dlg, IDC_CERT_GENERATE_CSR);
        drv.Verify();
        EXPECT_EQ(ReadAll(KeyPath()), sim::DefaultCsrKey());

        // The same names again (the same second): asked for each file; No goes back to the
        // save dialog, whose Cancel and OK on the question discard the new pair.
        sim_->Update([](sim::Config& c) { c.csrKey = "-----BEGIN RSA PRIVATE KEY-----\r\nNEW\r\n"; });
        drv.ExpectMessageBox(Success("Generate-CSR Complete"));
        drv.ExpectFileDialog(SaveCsr(certs_), certs_ + "x");
        drv.ExpectMessageBox(replace(CsrPath()), IDYES);
        drv.ExpectMessageBox(replace(KeyPath()), IDNO);
        drv.ExpectFileDialog(SaveCsr(certs_), std::nullopt);
        drv.ExpectMessageBox(discard, IDOK);
        drv.Click(dlg, IDC_CERT_GENERATE_CSR);
        drv.Verify();
        EXPECT_EQ(ReadAll(KeyPath()), sim::DefaultCsrKey());

        drv.ExpectMessageBox(Success("Generate-CSR Complete"));
        drv.ExpectFileDialog(SaveCsr(certs_), certs_ + "x");
        drv.ExpectMessageBox(replace(CsrPath()), IDYES);
        drv.ExpectMessageBox(replace(KeyPath()), IDYES);
        drv.ExpectMessageBox(Success("CSR and Key files have been created:\r\n" + CsrPath() + "\r\n" + KeyPath()));
        drv.Click(dlg, IDC_CERT_GENERATE_CSR);
        drv.Verify();
        EXPECT_EQ(ReadAll(KeyPath()), "-----BEGIN RSA PRIVATE KEY-----\r\nNEW\r\n");
        EXPECT_EQ(ModeOf(KeyPath()), 0600);
    });
}

TEST_F(CertificateDlgTest, InstalledCertificateIsReadBackIntoTwoFiles) {
    Connect();
    const std::string certPath = certs_ + "Cert-" + kId + "-" + kStamp + ".txt";
    Open([&](CWnd& dlg) {
        drv.ExpectMessageBox({.text = "No Certificate is installed in the projector.", .title = "WARNING",
                              .icon = fw::Icon::Exclamation});
        drv.Click(dlg, IDC_CERT_GET_INSTALLED);
        drv.Verify();

        sim_->Update([](sim::Config& c) { c.certificate = "CERT TEXT\r\n"; });
        drv.ExpectMessageBox(Error("Certificate's Key is not installed in the projector !!"));
        drv.Click(dlg, IDC_CERT_GET_INSTALLED);
        drv.Verify();

        sim_->Update([](sim::Config& c) { c.certificateKey = "KEY TEXT\r\n"; });
        drv.ExpectFileDialog({.save = true, .title = "Save Certificate...",
                              .fileName = "Cert-" + kId + "-" + kStamp + ".txt", .initialDir = "."},
                             certs_ + "c.txt");
        drv.ExpectMessageBox(
            Success("Certificate and Key files have been created:\r\n" + certPath + "\r\n" + KeyPath()));
        drv.Click(dlg, IDC_CERT_GET_INSTALLED);
        drv.Verify();
        EXPECT_EQ(ReadAll(certPath), "CERT TEXT\r\n");
        EXPECT_EQ(ReadAll(KeyPath()), "KEY TEXT\r\n");
        EXPECT_EQ(ModeOf(KeyPath()), 0600);
    });
}

TEST_F(CertificateDlgTest, InstallTakesFilesOfUpTo10000BytesAndAKeyFile) {
    Connect();
    const std::string full = certs_ + "full.pem", over = certs_ + "over.pem", key = certs_ + "key.pem";
    std::ofstream(full, std::ios::binary) << std::string(10000, 'A');
    std::ofstream(over, std::ios::binary) << std::string(10001, 'A');
    std::ofstream(key, std::ios::binary) << "KEY";
    const fw::ExpectedFileDialog certDialog{.save = false, .title = "Select Certificate File..."};
    const fw::ExpectedFileDialog keyDialog{.save = false, .title = "Select Key File (or cancel if not needed)..."};
    Open([&](CWnd& dlg) {
        drv.ExpectFileDialog(certDialog, over);
        drv.ExpectMessageBox(Plain("Certificate File too big !!" + over));
        drv.Click(dlg, IDC_CERT_INSTALL);
        drv.ExpectFileDialog(certDialog, full);
        drv.ExpectFileDialog(keyDialog, over);
        drv.ExpectMessageBox(Plain("Certificate File too big !!" + over));
        drv.Click(dlg, IDC_CERT_INSTALL);
        drv.Verify();
        EXPECT_EQ(RequestList(), Texts{});

        drv.ExpectFileDialog(certDialog, full);
        drv.ExpectFileDialog(keyDialog, key);
        drv.ExpectMessageBox(Success("SetCertificate Complete"));
        drv.Click(dlg, IDC_CERT_INSTALL);
        drv.Verify();
        EXPECT_EQ(RequestList(), (Texts{"2 155 10007"}));
        EXPECT_EQ(sim_->State().certificate, std::string(10000, 'A'));
        EXPECT_EQ(sim_->State().certificateKey, "KEY");
    });
}

TEST_F(CertificateDlgTest, ProjectorRefusalsShowTheirTextForEachOperation) {
    Connect([](sim::Config& c) { c.certificate = "C"; });
    const std::string cert = certs_ + "c.pem";
    std::ofstream(cert, std::ios::binary) << "CERT";
    struct Code {
        uint8_t nack;  // 0: no reply
        const char* text;  // nullptr: the operation's own
    } const codes[] = {
        {0x20, "Invalid Access Privilege !!\r\n(check login level)"},
        {0x04, "Function Not Available !!\r\n(check board type)"},
        {0x02, "Unknown Command !!\r\n(Release 10.0 or later required)"},
        {0, nullptr},
    };
    struct Operation {
        int button;
        const char* failed;
    } const operations[] = {
        {IDC_CERT_GENERATE_CSR, "Generate-CSR failed !!"},
        {IDC_CERT_INSTALL, "SetCertificate failed !!"},
        {IDC_CERT_GET_INSTALLED, "Get-Certificate failed !!"},
    };
    Open([&](CWnd& dlg) {
        for (const Operation& op : operations) {
            for (const Code& code : codes) {
                SCOPED_TRACE(std::string(op.failed) + " " + std::to_string(code.nack));
                sim::Fault f;
                f.kind = code.nack != 0 ? sim::Fault::Nack : sim::Fault::Silence;
                f.nack0 = code.nack;
                sim_->PushFault(f);
                if (op.button == IDC_CERT_INSTALL) {
                    drv.ExpectFileDialog({.save = false, .title = "Select Certificate File..."}, cert);
                    drv.ExpectFileDialog({.save = false, .title = "Select Key File (or cancel if not needed)..."},
                                         std::nullopt);
                }
                drv.ExpectMessageBox(Error(code.text != nullptr ? code.text : op.failed));
                drv.Click(dlg, op.button);
                drv.Verify();
            }
        }
    });
    EXPECT_FALSE(std::filesystem::exists(certs_ + "Key-" + kId + "-" + kStamp + ".txt"));
}

}  // namespace
