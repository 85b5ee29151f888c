#pragma once
// Built-in answers: the display path and the image-processing settings (commands_display.cpp).
#include <cstdint>
#include <map>
#include <set>

#include "simulator/command_family.h"

namespace sim {

// The display path and image-processing commands.
constexpr uint8_t kCmd2ActiveDataPortSelect = 0x00;         // CMD2_ACTIVE_DATA_PORT_SELECT
constexpr uint8_t kCmd2Port292ASource = 0x01;               // CMD2_PORT_292_A_SOURCE
constexpr uint8_t kCmd2Port292BSource = 0x02;               // CMD2_PORT_292_B_SOURCE
constexpr uint8_t kCmd2Port292DualSource = 0x03;            // CMD2_PORT_292_DUAL_SOURCE
constexpr uint8_t kCmd2DviASourceTypeAndPacking = 0x04;     // CMD2_DVI_A_SOURCE_TYPE_AND_PACKING
constexpr uint8_t kCmd2DviBSourceTypeAndPacking = 0x05;     // CMD2_DVI_B_SOURCE_TYPE_AND_PACKING
constexpr uint8_t kCmd2DviDualTwinSourceTypeAndPacking = 0x06;  // CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING
constexpr uint8_t kCmd2ProcessingPathSelect = 0x07;         // CMD2_PROCESSING_PATH_SELECT
constexpr uint8_t kCmd2ImageScalerBypass = 0x08;            // CMD2_IMAGE_SCALER_BYPASS
constexpr uint8_t kCmd2SmpteFieldBit = 0x09;                // CMD2_SMPTE_FIELD_BIT
constexpr uint8_t kCmd2PullDown32Enable = 0x0B;             // CMD2_PULL_DOWN_3_2_ENABLE
constexpr uint8_t kCmd2PullDownOffset = 0x0C;               // CMD2_PULL_DOWN_OFFSET
constexpr uint8_t kCmd2PullDownResynchronization = 0x0D;    // CMD2_PULL_DOWN_RESYNCHRONIZATION
constexpr uint8_t kCmd2ImageFreezeEnable = 0x0E;            // CMD2_IMAGE_FREEZE_ENABLE
constexpr uint8_t kCmd2LutBypass = 0x0F;                    // CMD2_LUT_BYPASS
constexpr uint8_t kCmd2ImageOrientationSelect = 0x12;       // CMD2_IMAGE_ORIENTATION_SELECT
constexpr uint8_t kCmd2VerticalFrequency = 0x13;            // CMD2_VERTICAL_FREQUENCY
constexpr uint8_t kCmd2MirrorPark = 0x16;                   // CMD2_MIRROR_PARK
constexpr uint8_t kCmd2BlankImage = 0x18;                   // CMD2_BLANK_IMAGE
constexpr uint8_t kCmd2VerticalFrequencyOffset = 0x19;      // CMD2_VERTICAL_FREQUENCY_OFFSET
constexpr uint8_t kCmd2ImageFilterDisable = 0x1A;           // CMD2_IMAGE_FILTER_DISABLE
constexpr uint8_t kCmd2FrameRateMultiplication = 0x1C;      // CMD2_FRAME_RATE_MULTIPLICATION

// The settings whose value travels in Cmd3, by code, at start.
std::map<uint8_t, uint8_t> DefaultDisplaySettings();

struct DisplayState {
    // The settings whose value travels in Cmd3 (0x00 to 0x09, 0x0B to 0x0E, 0x12, 0x16, 0x18,
    // 0x1A), by code: a query answers the value in Cmd3 without data; a set of a value within
    // the setting's range replaces it (status 0), another is refused (status 1). CMD2_MIRROR_PARK
    // holds what travels: 0 for a parked mirror.
    std::map<uint8_t, uint8_t> displaySettings = DefaultDisplaySettings();
    // CMD2_LUT_BYPASS: the flags byte (bits 0 to 2), set with Cmd3 0 and that byte.
    uint8_t lutBypass = 0;
    // CMD2_VERTICAL_FREQUENCY, hundredths of a hertz: automatic, or the fixed setting; the
    // frequency measured at the input.
    bool frequencyAutomatic = true;
    uint16_t frequencySetting = 0;
    uint16_t frequencyMeasured = 2400;
    // CMD2_VERTICAL_FREQUENCY_OFFSET, signed hundredths.
    int8_t frequencyOffset = 0;
    // CMD2_FRAME_RATE_MULTIPLICATION: n + 16 m (n 1 or 2, m 1 to 6).
    uint8_t frameRateMultiplication = 0x11;
    // The commands above whose sets the projector refuses (status 1) whatever they carry.
    std::set<uint8_t> refusedSets;
};

class DisplayCommands final : public CommandFamily {
public:
    using State = DisplayState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
