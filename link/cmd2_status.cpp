// Status, version and configuration commands: what the projector is.
#include <algorithm>
#include <cstring>

#include "link/cmd2_status.h"
#include "link/cmd2_protocol.h"

namespace {

constexpr Cmd2Op kSystemStatus{.name = "CMD2_SYSTEM_STATUS", .cmd2 = CMD2_SYSTEM_STATUS};
// Length not checked: the plain reader takes zero for missing bytes; the Ex reader judges it itself.
constexpr Cmd2Op kVersion{.name = "CMD2_VERSION", .cmd2 = CMD2_VERSION, .nack = kNackMapStandard};
constexpr Cmd2Op kSystemConfig{.name = "CMD2_SYSTEM_CONFIG", .cmd2 = CMD2_SYSTEM_CONFIG,
                               .nack = kNackMapStandard, .results = kCmd2ResultsSplit};
constexpr Cmd2Op kFormatterTypeSelect{.name = "CMD2_FORMATTER_TYPE_SELECT", .cmd2 = CMD2_FORMATTER_TYPE_SELECT,
                                      .results = kCmd2ResultsSplit};
constexpr Cmd2Op kSerialNumber{.name = "CMD2_SERIAL_NUMBER", .cmd2 = CMD2_SERIAL_NUMBER};
constexpr Cmd2Op kModularQuery{.name = "CMD2_MODULAR_FORMATTER_CONFIGURATION",
                               .cmd2 = CMD2_MODULAR_FORMATTER_CONFIGURATION, .wording = Cmd2Wording::F};
// No status text: a non-zero status is an invalid reply.
constexpr Cmd2Op kModularSet{.name = "CMD2_MODULAR_FORMATTER_CONFIGURATION",
                             .cmd2 = CMD2_MODULAR_FORMATTER_CONFIGURATION, .kind = Cmd2Kind::Set,
                             .wording = Cmd2Wording::F, .success = Cmd2Success::CommandSucceeded};
constexpr Cmd2Op kNativeArraySize{.name = "CMD2_NATIVE_ARRAY_SIZE", .cmd2 = CMD2_NATIVE_ARRAY_SIZE,
                                  .cmd3 = Cmd3Rule::Any, .length = LengthRule::Exact, .lengthValue = 4};

constexpr char kVersionSizeText[] = "ERROR: Invalid response (size) (CMD2_VERSION) !!";

uint8_t StatusSelector(uint16_t capacity) {
    if (capacity <= 4) return 0x00;
    if (capacity <= 68) return 0x01;
    return 0xFF;
}

// Buffer reads: the first min(L, capacity) bytes, and that count back.
void CopyOut(const CProjMsg& reply, uint8_t* buffer, uint16_t& capacity) {
    const uint16_t n = static_cast<uint16_t>(std::min<int>(reply.ClampedLength(), capacity));
    if (n && buffer) std::memcpy(buffer, reply.m_data, n);
    capacity = n;
}

// The projector still answers after refusing a selector (the contents are not used).
bool AnswersStatus(CCmd2Protocol& lib) {
    uint8_t status = 0;
    uint16_t capacity = 1;
    return lib.GetSystemStatus(&status, capacity) == kCmd2Ok;
}

bool FormatterTypeByte(CCmd2Protocol& lib, uint8_t& value) {
    return lib.SendFormatterTypeSelect(1) == kCmd2Ok && lib.ReadFormatterTypeSelectReply(value) == kCmd2Ok;
}

// One byte of CMD2_SYSTEM_CONFIG; a reply without data reads as 0.
int ConfigByte(CCmd2Protocol& lib, uint8_t selector, uint8_t& value) {
    value = 0;
    uint16_t capacity = 1;
    return lib.GetSystemConfig(selector, &value, capacity);
}

// A board's type. A projector that refuses the selector (an access NACK, the status still
// answered) has type 0, and so, where invalidReadsZero, has one that answers it invalidly.
int BoardType(CCmd2Protocol& lib, uint8_t selector, bool invalidReadsZero, uint8_t& type) {
    uint8_t value;
    switch (ConfigByte(lib, selector, value)) {
    case kCmd2Ok: type = value; return kCmd2Ok;
    case kCmd2NackAccess:
        if (!AnswersStatus(lib)) return kCmd2Failed;
        type = 0;
        return kCmd2Ok;
    case kCmd2InvalidReply:
        if (!invalidReadsZero) return kCmd2Failed;
        type = 0;
        return kCmd2Ok;
    default: return kCmd2Failed;
    }
}

}  // namespace

int Cmd2StatusCommands::GetSystemStatus(uint8_t* buffer, uint16_t& capacity) {
    CProjMsg msg;
    const int result = Execute(kSystemStatus, StatusSelector(capacity), msg);
    if (result != kCmd2Ok) return result;
    CopyOut(msg, buffer, capacity);
    return kCmd2Ok;
}

// ---- CMD2_VERSION ----

int Cmd2StatusCommands::SendVersion(int component, int flushInput) {
    return SendQuery(kVersion, component, flushInput);
}

int Cmd2StatusCommands::ReadVersionReply(int component, uint32_t& version) {
    CProjMsg reply;
    const int result = ReadReply(kVersion, reply, static_cast<uint8_t>(component));
    if (result != kCmd2Ok) return result;
    version = reply.DataDword(0);
    return kCmd2Ok;
}

int Cmd2StatusCommands::QueryVersion(int component, uint32_t& version) {
    return QueryPair([&](int flush) { return SendVersion(component, flush); },
                     [&] { return ReadVersionReply(component, version); });
}

int Cmd2StatusCommands::SendVersionItem(int component, int flushInput) { return SendVersion(component, flushInput); }

int Cmd2StatusCommands::ReadVersionItemReply(int component, uint32_t& version) {
    return ReadVersionReply(component, version);
}

int Cmd2StatusCommands::ReadVersionReplyEx(int component, uint32_t& version, uint32_t& extra, int& hasExtra) {
    CProjMsg reply;
    const int result = ReadReply(kVersion, reply, static_cast<uint8_t>(component));
    if (result != kCmd2Ok) return result;
    const int length = reply.Length();
    if (length == 4) {
        version = reply.DataDword(0);
        hasExtra = 0;
        return kCmd2Ok;
    }
    if (length < 8) {
        LogError(kVersionSizeText);
        return kCmd2Failed;
    }
    // A longer reply carries the same two words first.
    version = reply.DataDword(0);
    extra = reply.DataDword(4);
    hasExtra = 1;
    return kCmd2Ok;
}

int Cmd2StatusCommands::ReadVersionItemReplyEx(int component, uint32_t& version, uint32_t& extra, int& hasExtra) {
    return ReadVersionReplyEx(component, version, extra, hasExtra);
}

// ---- CMD2_SYSTEM_CONFIG and the board-type fallbacks ----

int Cmd2StatusCommands::GetSystemConfig(int selector, uint8_t* buffer, uint16_t& capacity) {
    CProjMsg msg;
    const int result = Execute(kSystemConfig, selector, msg);
    if (result != kCmd2Ok) return result;
    CopyOut(msg, buffer, capacity);
    return kCmd2Ok;
}

int Cmd2StatusCommands::GetInterfaceBoardType(uint8_t& type) {
    return BoardType(Lib(), kSystemConfigInterfaceBoard, true, type);
}

int Cmd2StatusCommands::GetProcessorBoardType(uint8_t& type) {
    return BoardType(Lib(), kSystemConfigProcessorBoard, false, type);
}

namespace {

// The selector's answer, or for older releases without it (access NACK with a status that still
// answers, or an invalid reply) the formatter type: as it is, or as a flag.
int ConfigOrFormatterType(CCmd2Protocol& lib, uint8_t selector, bool asFlag, uint8_t& type) {
    uint8_t value;
    const int result = ConfigByte(lib, selector, value);
    if (result == kCmd2Ok) {
        type = value;
        return kCmd2Ok;
    }
    if (result != kCmd2NackAccess && result != kCmd2InvalidReply) return kCmd2Failed;
    if (result == kCmd2NackAccess && !AnswersStatus(lib)) return kCmd2Failed;
    uint8_t formatter;
    if (!FormatterTypeByte(lib, formatter)) return kCmd2Failed;
    type = asFlag ? (formatter != 0 ? 1 : 0) : formatter;
    return kCmd2Ok;
}

}  // namespace

// Older releases without the selector tell a formatter interface by a non-zero formatter type.
int Cmd2StatusCommands::GetFmtInterfaceBoardType(uint8_t& type) {
    return ConfigOrFormatterType(Lib(), kSystemConfigFmtInterfaceBoard, true, type);
}

int Cmd2StatusCommands::GetFormatterType(uint8_t& type) {
    return ConfigOrFormatterType(Lib(), kSystemConfigFormatter, false, type);
}

// ---- CMD2_FORMATTER_TYPE_SELECT ----

int Cmd2StatusCommands::SendFormatterTypeSelect(int flushInput) { return SendQuery(kFormatterTypeSelect, 0, flushInput); }

int Cmd2StatusCommands::ReadFormatterTypeSelectReply(uint8_t& value) {
    CProjMsg reply;
    const int got = ReceiveReply(kFormatterTypeSelect, reply);
    if (got != kCmd2Ok) return got;
    // A projector without the command refuses it: that is formatter type 0, whatever the reason.
    if (reply.m_type == MSG_TYPE_NACK) {
        value = 0;
        return kCmd2Ok;
    }
    const int result = CheckReply(kFormatterTypeSelect, reply, 0);
    if (result != kCmd2Ok) return result;
    value = reply.DataByte(0);
    return kCmd2Ok;
}

// ---- CMD2_SERIAL_NUMBER ----

int Cmd2StatusCommands::SendSerialNumber(int board, int flushInput) { return SendQuery(kSerialNumber, board, flushInput); }

int Cmd2StatusCommands::ReadSerialNumberReply(int board, uint8_t serial[8]) {
    CProjMsg reply;
    const int result = ReadReply(kSerialNumber, reply, static_cast<uint8_t>(board));
    if (result != kCmd2Ok) return result;
    for (int i = 0; i < 8; ++i) serial[i] = reply.DataByte(i);
    return kCmd2Ok;
}

// ---- CMD2_MODULAR_FORMATTER_CONFIGURATION ----

int Cmd2StatusCommands::SendModularFormatterConfiguration(int flushInput) {
    return SendQuery(kModularQuery, 0, flushInput);
}

int Cmd2StatusCommands::ReadModularFormatterConfigurationReply(uint8_t& first, uint8_t& second) {
    CProjMsg reply;
    const int result = ReadReply(kModularQuery, reply, 0);
    first = result == kCmd2Ok ? reply.DataByte(0) : 0;
    second = result == kCmd2Ok ? reply.DataByte(1) : 0;
    return result;
}

int Cmd2StatusCommands::SetModularFormatterConfiguration(uint8_t first, uint8_t second) {
    const uint8_t data[] = {first, second};
    return Execute(kModularSet, 0, data, sizeof data);
}

// ---- CMD2_NATIVE_ARRAY_SIZE ----

int Cmd2StatusCommands::SendNativeArraySize(int flushInput) { return SendQuery(kNativeArraySize, 0, flushInput); }

int Cmd2StatusCommands::ReadNativeArraySizeReply(uint16_t& width, uint16_t& height) {
    CProjMsg reply;
    const int result = ReadReply(kNativeArraySize, reply);
    if (result != kCmd2Ok) return result;
    width = reply.DataWord(0);
    height = reply.DataWord(2);
    return kCmd2Ok;
}
