#pragma once
// Built-in answers: the certificate signing request, the certificate's installation and
// query, and the arming of the security enclosure (commands_security.cpp). The three long
// operations answer late, after their projector time (MaintenanceState::longOperationScale).
#include <array>
#include <cstdint>
#include <string>

#include "simulator/command_family.h"

namespace sim {

constexpr uint8_t kCmd2GenerateCsr = 0x9A;       // CMD2_GENERATE_CSR
constexpr uint8_t kCmd2Certificate = 0x9B;       // Set-Certificate (set), GetCertificate (query)
constexpr uint8_t kCmd2ArmTamperSystem = 0x9D;   // CMD2_ARM_TAMPER_SYSTEM

// The texts the projector makes at start: a CSR of its interface board and the public key of
// the pair behind it, PEM with CR LF line ends.
std::string DefaultCsr();
std::string DefaultCsrKey();

struct SecurityState {
    // CMD2_GENERATE_CSR: answered after csrMs (projector time) with the CSR, the key and the
    // 8 identifier bytes (cLen, CSR, kLen, key, id).
    std::string csr = DefaultCsr();
    std::string csrKey = DefaultCsrKey();
    std::array<uint8_t, 8> certificateId = {0x4C, 0x4D, 0x49, 0x42, 0x00, 0x00, 0x04, 0x17};
    int csrMs = 0;
    // Set-Certificate: after certificateMs, status certificateStatus when not 0; else a request
    // whose lengths disagree with its L, or whose texts leave the PEM alphabet, is status 1;
    // else the two texts are installed (status 0). GetCertificate answers them with the id.
    std::string certificate;
    std::string certificateKey;
    int certificateMs = 0;
    uint8_t certificateStatus = 0;
    int certificateInstalls = 0;
    // CMD2_ARM_TAMPER_SYSTEM: after armMs, armStatus; 0 arms the enclosure.
    int armMs = 0;
    uint8_t armStatus = 0;
    bool tamperArmed = false;
};

class SecurityCommands final : public CommandFamily {
public:
    using State = SecurityState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
