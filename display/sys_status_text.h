#pragma once
// The texts of the Sys-Status page, made from the data of the projector's replies. Each takes
// the reply's data and its length L and reads nothing beyond L: a byte that a short reply does
// not hold counts as 0 (no failure bit set).
#include <cstddef>
#include <cstdint>
#include <string>

namespace sysstatus {

// Lengths of the system status block from which its parts are present.
constexpr size_t kSmpteLength = 48;      // the SMPTE counters, bytes 32 to 47
constexpr size_t kExtendedLength = 68;   // the extended diagnostics, bytes 48 to 67
constexpr size_t kFormatterLength = 76;  // the formatter diagnostics, bytes 68 to 75
constexpr size_t kTemperatureByte = 14;
// The A/D reply: eight 16-bit readings.
constexpr int kAdInputs = 8;
constexpr size_t kAdLength = 2 * kAdInputs;

// The status lines: summary, events, link encryption, the boards' details and the macros, then
// the extended and formatter diagnostics or the note that the projector lacks them.
std::string StatusLines(const uint8_t* data, size_t length);
// "Ambient: 25 C\r\n", or the <FAIL> line outside -55 to 125; "" when the block is too short
// to hold the temperature.
std::string TemperatureText(const uint8_t* data, size_t length);
// The four counters, or the note that the projector's release lacks them.
std::string SmpteText(const uint8_t* data, size_t length);
// The SMPTE-A and SMPTE-B totals; false when the block does not hold the counters.
bool SmpteTotals(const uint8_t* data, size_t length, uint32_t& totalA, uint32_t& totalB);
// Rows of four bytes in hexadecimal behind the index of their first byte.
std::string ExtendedStatusRows(const uint8_t* data, size_t length);
// The eight readings as volts and raw values (data holds at least kAdLength bytes).
std::string AdValuesText(const uint8_t* data);
// The eight inputs, bit 7 first.
std::string GpiValuesText(uint8_t bits);

}  // namespace sysstatus
