// Login and key commands: the three steps of the login and of the key transfer, the login
// level, and the listing and destruction of the stored link-encryption keys. The blocks are
// computed by the callers; these methods only carry them.
#include <cstring>

#include "link/cmd2_login.h"
#include "link/cmd2_protocol.h"

namespace {

constexpr const char* kLoginName = "CMD2_LOGIN";

// The three steps of a key agreement (the login's and the key transfer's). Steps 1 and 2: the
// reply echoes the step code and carries one point; no status text, so any other Cmd3 is an
// invalid reply.
struct ExchangeOps {
    Cmd2Op step1, step2, step3;
};

constexpr ExchangeOps ExchangeSteps(const char* name, uint8_t cmd2, int step2Ms, int step3Ms) {
    return {{.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .length = LengthRule::Exact,
             .lengthValue = kCmd2PointBlockBytes},
            {.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .timeoutMs = step2Ms, .length = LengthRule::Exact,
             .lengthValue = kCmd2PointBlockBytes},
            {.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .status = Cmd2Status::P2,
             .success = Cmd2Success::Completed, .timeoutMs = step3Ms}};
}

constexpr ExchangeOps kLogin = ExchangeSteps(kLoginName, CMD2_LOGIN, kCmd2TimeoutLoginStep2Ms, kCmd2TimeoutLoginStep3Ms);
constexpr ExchangeOps kKeyTransfer = ExchangeSteps("CMD2_KEY_TRANSFER", CMD2_KEY_TRANSFER,
                                                   kCmd2TimeoutKeyTransferStep2Ms, kCmd2TimeoutKeyTransferStep3Ms);
// The level travels in Cmd3.
constexpr Cmd2Op kLoginLevel{.name = kLoginName, .cmd2 = CMD2_LOGIN, .cmd3 = Cmd3Rule::Range, .cmd3Min = 0,
                             .cmd3Max = kCmd2MaxLoginLevel};

constexpr Cmd2Op kKeyQueryList{.name = "CMD2_KEY_QUERY", .cmd2 = CMD2_KEY_QUERY, .length = LengthRule::MultipleOf,
                               .lengthValue = 4};
constexpr Cmd2Op kKeyQueryPortKeys{.name = "CMD2_KEY_QUERY", .cmd2 = CMD2_KEY_QUERY, .length = LengthRule::AtLeast,
                                   .lengthValue = 4 * 8};
// Silent; no status text, so a non-zero status is an invalid reply.
constexpr Cmd2Op kDestroyKey{.name = "CMD2_DESTROY_KEY", .cmd2 = CMD2_DESTROY_KEY, .kind = Cmd2Kind::Set,
                             .wording = Cmd2Wording::F};

constexpr uint8_t kKeyQuerySelectList = 0x00;
constexpr uint8_t kKeyQuerySelectPortKeys = 0x02;
constexpr uint8_t kDestroyKeyAll = 0x00;
constexpr uint8_t kDestroyKeyOne = 0x01;
constexpr int kKeyInputs = 4;  // 292-A, 292-B, DVI-A, DVI-B

// Steps 1 and 2: a type-2 request whose reply must echo the step code and carry one point.
int PointStep(CCmd2Protocol& lib, const Cmd2Op& op, uint8_t step, const uint8_t* point,
              uint8_t reply[kCmd2PointBlockBytes]) {
    CProjMsg msg;
    CCmd2Protocol::Build(msg, op, step, point, point ? kCmd2PointBlockBytes : 0);
    const int result = lib.Exchange(op, msg, step);
    if (result != kCmd2Ok) return result;
    std::memcpy(reply, msg.m_data, kCmd2PointBlockBytes);
    return kCmd2Ok;
}

}  // namespace

// ---- CMD2_LOGIN ----

int Cmd2LoginCommands::SetLoginStep1(uint8_t point[kCmd2PointBlockBytes]) {
    return PointStep(Lib(), kLogin.step1, kCmd2ExchangeStep1, nullptr, point);
}

int Cmd2LoginCommands::SetLoginStep2(const uint8_t point[kCmd2PointBlockBytes], uint8_t reply[kCmd2PointBlockBytes]) {
    return PointStep(Lib(), kLogin.step2, kCmd2ExchangeStep2, point, reply);
}

int Cmd2LoginCommands::SetLoginStep3(const uint8_t block[kCmd2LoginBlockBytes]) {
    return Execute(kLogin.step3, kCmd2ExchangeStep3, block, kCmd2LoginBlockBytes);
}

int Cmd2LoginCommands::SendLoginLevel(int flushInput) { return SendQuery(kLoginLevel, 0, flushInput); }

int Cmd2LoginCommands::ReadLoginLevelReply(int& level) {
    CProjMsg reply;
    const int result = ReadReply(kLoginLevel, reply);
    if (result != kCmd2Ok) return result;
    level = reply.m_cmd3;
    return kCmd2Ok;
}

int Cmd2LoginCommands::QueryLoginLevel(int& level) {
    return QueryPair([&](int flush) { return SendLoginLevel(flush); }, [&] { return ReadLoginLevelReply(level); });
}

// ---- CMD2_KEY_TRANSFER ----

int Cmd2LoginCommands::SetKeyTransferStep1(uint8_t point[kCmd2PointBlockBytes]) {
    return PointStep(Lib(), kKeyTransfer.step1, kCmd2ExchangeStep1, nullptr, point);
}

int Cmd2LoginCommands::SetKeyTransferStep2(const uint8_t point[kCmd2PointBlockBytes],
                                       uint8_t reply[kCmd2PointBlockBytes]) {
    return PointStep(Lib(), kKeyTransfer.step2, kCmd2ExchangeStep2, point, reply);
}

int Cmd2LoginCommands::SetKeyTransferStep3(const uint8_t* block, size_t length) {
    // More than one packet holds is refused unsent (Build).
    return Execute(kKeyTransfer.step3, kCmd2ExchangeStep3, block, length);
}

// ---- CMD2_KEY_QUERY and CMD2_DESTROY_KEY ----

int Cmd2LoginCommands::GetKeyQueryList(uint32_t* ids, int& count) {
    const int room = count;
    count = 0;
    CProjMsg msg;
    const int result = Execute(kKeyQueryList, kKeyQuerySelectList, msg);
    if (result != kCmd2Ok) return result;
    const int n = msg.ClampedLength() / 4;
    while (count < n && count < room) {
        ids[count] = msg.DataDword(4 * count);
        ++count;
    }
    return kCmd2Ok;
}

int Cmd2LoginCommands::GetKeyQueryPortKeys(uint32_t first[4], uint32_t second[4]) {
    CProjMsg msg;
    const int result = Execute(kKeyQueryPortKeys, kKeyQuerySelectPortKeys, msg);
    if (result != kCmd2Ok) return result;
    for (int i = 0; i < kKeyInputs; ++i) {
        first[i] = msg.DataDword(8 * i);
        second[i] = msg.DataDword(8 * i + 4);
    }
    return kCmd2Ok;
}

int Cmd2LoginCommands::SetDestroyKeyById(uint32_t id) {
    const uint8_t data[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id >> 16),
                             static_cast<uint8_t>(id >> 24)};
    return Execute(kDestroyKey, kDestroyKeyOne, data, sizeof data);
}

int Cmd2LoginCommands::SetDestroyKeyAll() { return Execute(kDestroyKey, kDestroyKeyAll); }
