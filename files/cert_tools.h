#pragma once
// The PC-side test-certificate tools of the Certificates dialog, without their windows: read a
// PEM file, check a projector-style signing request (RSA-2048, exponent 65537, PKCS #1) and make
// an unsigned test certificate from it, or check and show a certificate. Every result is the
// text of the box the dialog shows.
#include <cstdint>
#include <string>
#include <vector>

#include "files/cert_codec.h"

namespace certtools {

inline constexpr size_t kMaxFile = 10000;

enum class Kind { Request, Certificate };

// Reads a file of at most kMaxFile bytes. False with the box text on failure.
bool ReadToolFile(const std::string& path, Kind kind, std::vector<uint8_t>& bytes, std::string& error);

// The DER between the kind's PEM markers. False with the box text on failure.
bool ExtractPem(const std::vector<uint8_t>& file, Kind kind, std::vector<uint8_t>& der, std::string& error);

// "2006/01/21 23:59:59Z" from a UTCTime (0x17) or GeneralizedTime (0x18) value.
std::string TimeText(uint8_t tag, const Asn1Span& value);

struct RequestResult {
    bool valid = false;
    std::string message;   // the error, or "CSR Valid...\r\n\r\n" and the contents
    bool built = false;
    std::string buildError;
    std::string pem;       // the test certificate, armoured
};

// Checks the request in a file's bytes and, when it is valid, builds the test certificate.
RequestResult CheckRequest(const std::vector<uint8_t>& file);

// The test certificate's DER for a parsed request (empty when it would exceed kMaxFile).
std::vector<uint8_t> BuildTestCertificate(const Asn1Request& request);

// PEM armour of a certificate. False with the box text when it cannot be encoded.
bool ArmourCertificate(const std::vector<uint8_t>& der, std::string& pem, std::string& error);

struct CertificateResult {
    bool valid = false;
    std::string message;   // the error, or "Certificate Valid...\r\n\r\n" and the contents
};

CertificateResult ShowCertificate(const std::vector<uint8_t>& file);

// "Cert-" + the rest of a request file's name when the name begins "CSR-"; empty otherwise.
std::string CertificateName(const std::string& requestName);

}  // namespace certtools

namespace certtools {

// What the tools need of their dialog: its file dialogs, boxes and certificate folder.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    // An open-file dialog for an existing file: the chosen path, empty on Cancel.
    virtual std::string OpenFile(const std::string& title, const std::string& folder) = 0;
    // A save-file dialog (a new name allowed, it asks before replacing): the path, empty on Cancel.
    virtual std::string SaveFile(const std::string& title, const std::string& folder, const std::string& proposed) = 0;
    // Yes/No, No the default.
    virtual bool Ask(const std::string& text) = 0;
    virtual void Box(const std::string& text, const std::string& title, bool error) = 0;
    virtual std::string Folder() = 0;
    // Keeps the folder of a confirmed file dialog's path.
    virtual void SaveFolder(const std::string& path) = 0;
};

// Asked before a file is written over.
std::string ReplaceQuestion(const std::string& path);

// F5: check a signing request, show it, write its test certificate.
void MakeTestCertificate(ToolHost& host);
// F6: check and show a certificate.
void ViewCertificate(ToolHost& host);

}  // namespace certtools
