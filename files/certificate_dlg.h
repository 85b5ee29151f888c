#pragma once
// "Certificates": the projector makes a key pair and its certificate signing request, which
// are saved on the PC; a certificate (with its key, if any) is installed in the projector; the
// installed one is read back into files. F5 and F6 run the PC-side test-certificate tools.
// Files holding a private key are created readable by their owner only.
//
//   ShowCertificatesDialog(this);   // modal
#include <cstdint>
#include <string>

#include "files/cert_tools.h"
#include "framework/framework.h"

constexpr char kCertificateSettingsProgram[] = "kinetra";
constexpr char kCertificateSettingsKey[] = "SOFTWARE\\Zentarix\\Kinetra\\Certificate";
constexpr char kCertificatePathValue[] = "Path";

class CCertificateDlg : public CDialog, private certtools::ToolHost {
public:
    explicit CCertificateDlg(CWnd* parent = nullptr);
    ~CCertificateDlg() override;

    bool PreTranslateMessage(MSG* pMsg) override;

    const std::string& CertificateFolder() const { return m_folder; }

protected:
    bool OnInitDialog() override;

    void OnGenerateCsr();
    void OnInstallCertificate();
    void OnGetInstalledCertificate();

    DECLARE_MESSAGE_MAP()

private:
    // The save dialog for the two files of an operation: false when the user gave up. A
    // generated key pair is given up only after the user agrees to lose it.
    bool ChooseFolderFor(const char* title, const std::string& proposed, const std::string& first,
                         const std::string& second, bool generated, std::string& folder);
    bool WriteFiles(const std::string& firstPath, const uint8_t* first, size_t firstLength,
                    const std::string& keyPath, const uint8_t* key, size_t keyLength);
    void ShowProjectorFailure(int result, const char* otherText);

    // certtools::ToolHost
    std::string OpenFile(const std::string& title, const std::string& folder) override;
    std::string SaveFile(const std::string& title, const std::string& folder, const std::string& proposed) override;
    bool Ask(const std::string& text) override;
    void Box(const std::string& text, const std::string& title, bool error) override;
    std::string Folder() override { return m_folder; }
    void SaveFolder(const std::string& path) override;

    std::string m_folder = ".";
};

// The Test page's entry: the dialog, modal over parent.
void ShowCertificatesDialog(CWnd* parent);
