#pragma once
// Built-in answers: the login, the login level, the logout and the link-encryption keys
// (commands_login.cpp).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "link/secure_exchange.h"

#include "simulator/command_family.h"

namespace sim {

// The login and key commands.
constexpr uint8_t kCmd2Login = 0x65;                        // CMD2_LOGIN: three steps, and the level query
constexpr uint8_t kCmd2Logout = 0x66;                       // CMD2_LOGOUT
constexpr uint8_t kCmd2KeyTransfer = 0x6A;                  // CMD2_KEY_TRANSFER: three steps
constexpr uint8_t kCmd2KeyQuery = 0x6B;                     // CMD2_KEY_QUERY
constexpr uint8_t kCmd2DestroyKey = 0x6C;                   // CMD2_DESTROY_KEY
constexpr uint8_t kCmd2PortSecurity = 0x92;                 // CMD2_PORT_SECURITY

// One account of the projector's login.
struct LoginUser {
    std::string id;
    std::string password;
    uint8_t level = 0;   // the login level it grants (0 the most, 15 the least privileged)
};

// A bad point the projector sends in a key agreement (login and key transfer alike), for the
// tests of the PC's checks; it stays until changed.
enum class ExchangeFault {
    None,
    ZeroBasePoint,          // step 1 answers the zero point
    OffCurveBasePoint,      // step 1 answers a point that is not on the curve
    ZeroPublicPoint,        // step 2 answers the zero point
    OffCurvePublicPoint,    // step 2 answers a point that is not on the curve
    SmallOrderPublicPoint,  // step 2 answers the point of order two, (0, 1)
};

// A running key agreement: step 1 answered, step 2 done, and the cipher key that step 3
// deciphers with.
struct ExchangeSession {
    bool begun = false;
    bool agreed = false;
    uint8_t key[kExchangeKeyBytes] = {};
};

struct LoginState {
    // The accounts the login accepts (none unless a test adds them); any other pair is refused
    // with status kStatusRefused.
    std::vector<LoginUser> users;
    // The login level now (what the level query answers, 0 to 15), and the level CMD2_LOGOUT
    // returns to.
    uint8_t loginLevel = 15;
    uint8_t loggedOutLevel = 15;
    // The projector's own secret scalar of the key agreement on the curve of
    // link/curve_constants.h: drawn anew by every Start.
    FieldElement exchangeSecret{};
    ExchangeSession loginExchange;
    ExchangeSession keyExchange;
    ExchangeFault exchangeFault = ExchangeFault::None;
    // The login block as the last step 3 deciphered it (kept while record is on).
    std::vector<uint8_t> lastLoginBlock;
    // Link-encryption key records (36 bytes each, as transferred) by key id, and per input
    // (292-A, 292-B, DVI-A, DVI-B) the ids of its current and its next key.
    std::map<uint32_t, std::vector<uint8_t>> keys;
    uint32_t portKeys[4][2] = {};
    // CMD2_PORT_SECURITY: the level a new connection starts with on each command port (OEM
    // RS232, External RS232, External, OEM and Server Ethernet). A set takes 0 to 15 and
    // refuses any other level, or another port, with kStatusRefused.
    uint8_t defaultLevels[5] = {15, 15, 15, 15, 15};
};

class LoginCommands final : public CommandFamily {
public:
    using State = LoginState;
    using CommandFamily::CommandFamily;
    void Install() override;
    // A new secret scalar; false when none could be drawn.
    bool Start() override;
};

}  // namespace sim
