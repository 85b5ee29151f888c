#pragma once
// Built-in answers: status block, versions, system configuration, formatter type, serial
// numbers, native array size and the modular formatter configuration (commands_status.cpp).
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "simulator/command_family.h"

namespace sim {

// The status, version and configuration commands.
constexpr uint8_t kCmd2NativeArraySize = 0x15;              // CMD2_NATIVE_ARRAY_SIZE
constexpr uint8_t kCmd2SystemStatus = 0x60;                 // CMD2_SYSTEM_STATUS
constexpr uint8_t kCmd2Version = 0x62;                      // CMD2_VERSION
constexpr uint8_t kCmd2SerialNumber = 0x67;                 // CMD2_SERIAL_NUMBER
constexpr uint8_t kCmd2SystemConfig = 0x68;                 // CMD2_SYSTEM_CONFIG
constexpr uint8_t kCmd2FormatterTypeSelect = 0x93;          // CMD2_FORMATTER_TYPE_SELECT
constexpr uint8_t kCmd2ModularFormatterConfiguration = 0x94;  // CMD2_MODULAR_FORMATTER_CONFIGURATION

// How the projector answers one CMD2_SYSTEM_CONFIG selector.
struct SystemConfigAnswer {
    uint8_t value = 0;        // the one data byte
    uint8_t nack = 0;         // non-zero: refused with a NACK of this first byte (0x20, 0x04, ...)
    bool wrongCmd3 = false;   // answered, but with a Cmd3 other than the selector (an invalid reply)
};

// The block per selector at start (see StatusState::systemStatus).
std::map<uint8_t, std::vector<uint8_t>> DefaultSystemStatus();

// What the status commands answer; a test changes it with Update.
struct StatusState {
    // CMD2_VERSION answers: component -> 32-bit value (major << 24 | minor << 16 | build)
    std::map<uint8_t, uint32_t> versions = {{0x00, 0x08000041u}, {0x01, 0x08000092u}, {0x04, 0x08000011u},
                                            {0x10, 0x02030007u}, {0x11, 0x02030008u}, {0x12, 0x01000004u},
                                            {0x13, 0x01000005u}};
    // Components whose CMD2_VERSION answer carries a second word after the version (L 8).
    std::map<uint8_t, uint32_t> versionExtras;
    // Components answered otherwise, whatever versions holds: refused with a NACK of this first
    // byte; not answered at all; answered with these data instead (a damaged reply).
    std::map<uint8_t, uint8_t> versionNacks;
    std::set<uint8_t> versionSilent;
    std::map<uint8_t, std::vector<uint8_t>> versionData;
    // CMD2_SYSTEM_STATUS: the block per selector (0x00 short, 0x01 standard, 0xFF extended);
    // another selector is refused as not available. A test sets the standard block's bit
    // fields byte by byte (systemStatus[0x01][7] = 0x48), and its length.
    std::map<uint8_t, std::vector<uint8_t>> systemStatus = DefaultSystemStatus();
    // The SMPTE error counters, which the standard block carries in bytes 32 to 47 when it is
    // that long (SMPTE-A total and recent, SMPTE-B total and recent); CMD2_CLEAR_SMPTE_ERROR_COUNTS
    // sets all four to 0. After each answer of the standard block, errors arrive: the A and B
    // counters (total and recent) grow by smpteErrorsPerRead.
    std::array<uint32_t, 4> smpteCounters = {0, 0, 0, 0};
    std::array<uint32_t, 2> smpteErrorsPerRead = {0, 0};
    // CMD2_SYSTEM_CONFIG per selector: 0x00 interface board, 0x10 processor board, 0x20
    // formatter-interface board, 0x30 formatter type, 0x40; another selector is not available.
    std::map<uint8_t, SystemConfigAnswer> systemConfig = {
        {0x00, {1}}, {0x10, {1}}, {0x20, {2}}, {0x30, {0}}, {0x40, {0}}};
    // CMD2_FORMATTER_TYPE_SELECT: the formatter-type byte, or (non-zero) a NACK with this first byte.
    uint8_t formatterType = 0;
    uint8_t formatterTypeNack = 0;
    // CMD2_SERIAL_NUMBER per board (0x00 interface, 0x10 processor): the reply data.
    std::map<uint8_t, std::vector<uint8_t>> serialNumbers = {
        {0x00, {'L', 'M', 'I', 'B', '0', '4', '1', '7'}}, {0x10, {'L', 'M', 'P', 'B', '1', '2', '0', '3'}}};
    // CMD2_NATIVE_ARRAY_SIZE
    uint16_t nativeWidth = 4096;
    uint16_t nativeHeight = 2160;
    // CMD2_MODULAR_FORMATTER_CONFIGURATION: the reply data; a set (two bytes) replaces it.
    std::vector<uint8_t> modularFormatter = {1, 0};
};

class StatusCommands final : public CommandFamily {
public:
    using State = StatusState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
