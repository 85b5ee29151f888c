#pragma once
// Certificate and security procedures: the projector's key pair with its certificate signing
// request, the certificate's installation and query, the arming of the interface board's
// security enclosure, and the main application's version for their release gates
// (cmd2_security.cpp). The three long ones wait for their one reply with the long-wait display.
#include <cstdint>

#include "link/cmd2_family.h"

class ILinkProgress;

class Cmd2SecurityCommands : public Cmd2Family<Cmd2SecurityCommands> {
public:
    // csrLength and keyLength: the buffers' capacities on entry, the texts' lengths on return
    // (also when a text is refused for its size). id: the identifier as 16 hexadecimal digits.
    // 1; 0 failure; -3, -4, -5 refused by a NACK (not logged here: the link has logged it).
    int GenerateCsr(uint16_t& csrLength, uint8_t* csr, uint16_t& keyLength, uint8_t* key, CString& id,
                    ILinkProgress* progress);
    // Each text at most kCertificateTextMax bytes, else 0 at once (nothing sent or logged).
    int SetCertificate(uint16_t certificateLength, const uint8_t* certificate, uint16_t keyLength, const uint8_t* key,
                       ILinkProgress* progress);
    // As GenerateCsr, for the certificate installed; one exchange, no long wait.
    int GetCertificate(uint16_t& certificateLength, uint8_t* certificate, uint16_t& keyLength, uint8_t* key,
                       CString& id);
    // After the user's Yes: 0 armed; 1 the user declined (nothing sent); -1 failure.
    int ArmTamperSystem(ILinkProgress* progress);
    // The main application's version: 0, or -1 when it could not be had.
    int QueryArmMainAppVersion(uint32_t& version);
};

// The longest certificate or key text that Set-Certificate sends.
constexpr uint16_t kCertificateTextMax = 10000;
// The longest waits (ms).
constexpr int kGenerateCsrMaxMs = 150000;
constexpr int kSetCertificateMaxMs = 20000;
constexpr int kArmTamperSystemMaxMs = 28000;
