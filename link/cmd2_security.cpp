// Certificate and security procedures.
#include "link/cmd2_security.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "link/cmd2_long_wait.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"

namespace {

// Adds the unknown reason to the standard mapping, so that CheckReply returns kCmd2NackUnknown for
// it instead of logging an invalid reply.
constexpr uint8_t kNackMapAll = kNackMapStandard | kNackMapUnknown;

constexpr Cmd2Op kGenerateCsr{.name = "CMD2_GENERATE_CSR", .cmd2 = CMD2_GENERATE_CSR, .status = Cmd2Status::F,
                              .nack = kNackMapAll};
constexpr Cmd2Op kSetCertificate{.name = "Set-Certificate", .cmd2 = CMD2_SET_CERTIFICATE, .kind = Cmd2Kind::Set,
                                 .status = Cmd2Status::P2, .success = Cmd2Success::Own, .nack = kNackMapAll,
                                 .successText = "Certificate has been installed"};
constexpr Cmd2Op kGetCertificate{.name = "GetCertificate", .cmd2 = CMD2_GET_CERTIFICATE,
                                 .wording = Cmd2Wording::F, .status = Cmd2Status::F, .nack = kNackMapAll};
// The arming's wait names it "Arm System", its reply the command.
constexpr Cmd2Results kArmResults{-1, -1, -1, -1};
// Both arming ops must keep the same command and kind: the request is built from this one, and its
// reply is checked against kArmReply.
constexpr Cmd2Op kArmWait{.name = "Arm System", .cmd2 = CMD2_ARM_TAMPER_SYSTEM, .kind = Cmd2Kind::Set,
                          .results = kArmResults};
constexpr Cmd2Op kArmReply{.name = "CMD2_ARM_TAMPER_SYSTEM", .cmd2 = CMD2_ARM_TAMPER_SYSTEM, .kind = Cmd2Kind::Set,
                           .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                           .success = Cmd2Success::CommandSucceeded, .results = kArmResults};

// The maximum in each of these three texts repeats the matching wait constant in the header
// (150000, 20000 and 28000 ms), so a change to one needs the other.
constexpr char kCsrHeader[] = "Generating RSA key-pair and CSR...\r\n(typical = 6 to 60 seconds) (max = 150 seconds)\r\n";
constexpr char kCertificateHeader[] = "Installing Certificate...\r\n(typical = 10 seconds) (max = 20 seconds)\r\n";
constexpr char kArmHeader[] = "Arming Security Enclosure...\r\n(typical = 14 seconds) (max = 28 seconds)\r\n";
constexpr char kArmQuestion[] =
    "You are about to arm the security enclosure\nfor the Interface board in this projector.\n"
    "If this is your intent, click 'Yes'\notherwise click 'No'";

constexpr int kIdBytes = 8;
// Arming has its own result codes: 0 is success here, whereas the command library's kCmd2Ok is 1.
constexpr int kArmed = 0;
constexpr int kArmDeclined = 1;
constexpr int kArmFailed = -1;

// The PEM and base64 alphabet, with blanks and line ends.
bool PemCharacter(uint8_t c) {
    // The uint8_t parameter matters: isalnum is undefined for negative values, which a plain char
    // above 0x7F could give.
    return std::isalnum(c) || c == '+' || c == '/' || c == '=' || c == '-' || c == ' ' || c == '\r' || c == '\n';
}

// How the texts of one reply layout name its parts.
struct TwoTextNames {
    const char* command;  // "CMD2_GENERATE_CSR", "GetCertificate"
    const char* size;     // "CsrSize", "CertSize"
    const char* text;     // "CSR", "Cert"
};

// cLen, the first text, kLen, the key, the identifier: copied into the caller's buffers, each
// text checked against its capacity and character by character. Nothing is read beyond L: a
// part that L does not cover is the "(size)" failure.
int ReadTwoTexts(CCmd2Protocol& lib, const CProjMsg& reply, const TwoTextNames& names, uint16_t& firstLength,
                 uint8_t* first, uint16_t& keyLength, uint8_t* key, CString& id) {
    const int length = reply.ClampedLength();
    // Returns false so that copyText can log and leave in one statement.
    auto fail = [&](const char* what) {
        lib.LogError(std::string("ERROR: Response Data Invalid (") + what + ") (" + names.command + ") !!");
        return false;
    };
    // One text at `at`: its length, then its bytes; `at` moves behind it.
    auto copyText = [&](int& at, uint16_t& textLength, uint8_t* out, const char* sizeName, const char* textName) {
        if (at + 2 > length) return fail("size");
        const uint16_t n = reply.DataWord(at);
        // textLength is both input and output, so the capacity is saved before the reply's length
        // replaces it. Because that happens ahead of the size test, a caller whose buffer is too
        // small learns the length needed.
        const uint16_t capacity = textLength;
        textLength = n;
        if (n > capacity) return fail(sizeName);
        // Tested after the capacity, so a text too long for the buffer is reported under its own
        // size name even when the reply is also cut short.
        if (at + 2 + n > length) return fail("size");
        for (int i = 0; i < n; ++i) {
            const uint8_t c = reply.m_data[at + 2 + i];
            // A refused character stops the copy, but the bytes before it are already in the
            // caller's buffer. No terminating zero is written, so the length must be used to find
            // the end.
            if (!PemCharacter(c)) return fail(textName);
            out[i] = c;
        }
        at += 2 + n;
        return true;
    };
    int at = 0;
    if (!copyText(at, firstLength, first, names.size, names.text)) return kCmd2Failed;
    if (!copyText(at, keyLength, key, "KeySize", "Key")) return kCmd2Failed;
    if (at + kIdBytes > length) {
        fail("size");
        return kCmd2Failed;
    }
    id.clear();
    for (int i = 0; i < kIdBytes; ++i) {
        char hex[3];
        // Two digits and the terminating zero fill the buffer exactly; the leading zero is kept,
        // so 0x0A gives "0A" and the identifier always has 16 digits.
        std::snprintf(hex, sizeof hex, "%02X", reply.m_data[at + i]);
        id += hex;
    }
    return kCmd2Ok;
}

}  // namespace

int Cmd2SecurityCommands::GenerateCsr(uint16_t& csrLength, uint8_t* csr, uint16_t& keyLength, uint8_t* key,
                                      CString& id, ILinkProgress* progress) {
    CProjMsg request, reply;
    Build(request, kGenerateCsr, 0);
    // Whatever code the wait gives on failure becomes 0 here. Refusals by NACK come from
    // CheckReply below, and the caller's lengths and buffers are not touched until that has
    // passed.
    if (WaitForLateReply(Lib(), kGenerateCsr, request, kGenerateCsrMaxMs, kCsrHeader, progress, reply) != kCmd2Ok)
        return kCmd2Failed;
    const int checked = CheckReply(kGenerateCsr, reply, 0);
    if (checked != kCmd2Ok) return checked;
    return ReadTwoTexts(Lib(), reply, {"CMD2_GENERATE_CSR", "CsrSize", "CSR"}, csrLength, csr, keyLength, key, id);
}

int Cmd2SecurityCommands::SetCertificate(uint16_t certificateLength, const uint8_t* certificate, uint16_t keyLength,
                                         const uint8_t* key, ILinkProgress* progress) {
    // Two texts at the limit with their length words make 20004 bytes, which still fits the 16-bit
    // packet length set below.
    if (certificateLength > kCertificateTextMax || keyLength > kCertificateTextMax) return kCmd2Failed;
    // A null pointer is accepted for an empty text, for which the copies below move nothing.
    if ((certificateLength > 0 && certificate == nullptr) || (keyLength > 0 && key == nullptr)) return kCmd2Failed;
    CProjMsg request, reply;
    Build(request, kSetCertificate, 0);
    uint8_t* d = request.m_data;
    // Lengths go low byte first. A certificate of 1500 bytes (0x05DC) gives 0xDC and 0x05, its
    // text starts at offset 2, the key's length stands at 1502 and 1503, and the key starts at
    // 1504.
    d[0] = static_cast<uint8_t>(certificateLength);
    d[1] = static_cast<uint8_t>(certificateLength >> 8);
    std::copy(certificate, certificate + certificateLength, d + 2);
    d[2 + certificateLength] = static_cast<uint8_t>(keyLength);
    d[3 + certificateLength] = static_cast<uint8_t>(keyLength >> 8);
    std::copy(key, key + keyLength, d + 4 + certificateLength);
    // Build left the packet with length 0 and the bytes were written directly into its data, so
    // without this line the request would go out empty.
    request.SetLength(static_cast<uint16_t>(certificateLength + keyLength + 4));
    if (WaitForLateReply(Lib(), kSetCertificate, request, kSetCertificateMaxMs, kCertificateHeader, progress,
                         reply) != kCmd2Ok)
        return kCmd2Failed;
    return CheckReply(kSetCertificate, reply, 0);
}

int Cmd2SecurityCommands::GetCertificate(uint16_t& certificateLength, uint8_t* certificate, uint16_t& keyLength,
                                         uint8_t* key, CString& id) {
    CProjMsg msg;
    // The reply replaces the request in msg, which is then read for the texts. NACK codes and
    // other failures are passed on unchanged, with the outputs untouched.
    const int result = Execute(kGetCertificate, 0, msg);
    if (result != kCmd2Ok) return result;
    return ReadTwoTexts(Lib(), msg, {"GetCertificate", "CertSize", "Cert"}, certificateLength, certificate, keyLength,
                        key, id);
}

int Cmd2SecurityCommands::ArmTamperSystem(ILinkProgress* progress) {
    // Arming cannot be undone: No is the default answer.
    if (!LinkHost().AskYesNo(kArmQuestion)) return kArmDeclined;
    CProjMsg request, reply;
    Build(request, kArmWait, 0);
    if (WaitForLateReply(Lib(), kArmWait, request, kArmTamperSystemMaxMs, kArmHeader, progress, reply) != kCmd2Ok)
        return kArmFailed;
    // Every failure of the check, a mapped NACK included, becomes -1, so the caller can tell only
    // armed, declined and failed apart.
    return CheckReply(kArmReply, reply, 0) == kCmd2Ok ? kArmed : kArmFailed;
}

int Cmd2SecurityCommands::QueryArmMainAppVersion(uint32_t& version) {
    // The answer goes to a local first, so that version changes only when the query has succeeded.
    uint32_t value = 0;
    if (Lib().QueryVersion(1, value) != kCmd2Ok) return -1;
    version = value;
    return 0;
}
