#pragma once
// Built-in answers: test patterns, compositing, fades, the overlay planes, 3D, scalar
// calibration and the sequence sets (commands_pattern.cpp).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/command_family.h"

namespace sim {

// The test-pattern, overlay, 3D, scalar-calibration and sequence-set commands.
constexpr uint8_t kCmd2TestPatternEnable = 0x11;            // CMD2_TEST_PATTERN_ENABLE
constexpr uint8_t kCmd2CompositeControl = 0x50;             // CMD2_COMPOSITE_CONTROL
constexpr uint8_t kCmd2FadeA = 0x51;                        // CMD2_FADE_A
constexpr uint8_t kCmd2FadeB = 0x52;                        // CMD2_FADE_B
constexpr uint8_t kCmd2DisplayRectangle = 0x55;             // CMD2_DISPLAY_RECTANGLE
constexpr uint8_t kCmd2_3dControl = 0x70;                   // CMD2_3D_CONTROL
constexpr uint8_t kCmd2_3dDarkTimeAdjustment = 0x71;        // CMD2_3D_DARK_TIME_ADJUSTMENT
constexpr uint8_t kCmd2_3dLrOutputReferenceDelay = 0x72;    // CMD2_3D_LR_OUTPUT_REFERENCE_DELAY
constexpr uint8_t kCmd2ViewPortControl = 0x8D;              // CMD2_VIEW_PORT_CONTROL
constexpr uint8_t kCmd2OverlayFrameBufferControl = 0x8E;    // CMD2_OVERLAY_FRAME_BUFFER_CONTROL
constexpr uint8_t kCmd2ScalarCalibration = 0x90;            // CMD2_SCALAR_CALIBRATION
constexpr uint8_t kCmd2SequenceSetSelect = 0x95;            // CMD2_SEQUENCE_SET_SELECT
constexpr uint8_t kCmd2SequenceSetsAvailable = 0x96;        // CMD2_SEQUENCE_SETS_AVAILABLE
constexpr uint8_t kCmd2SequenceSetData = 0x97;              // CMD2_SEQUENCE_SET_DATA

using SequenceSetDescriptor = std::array<uint8_t, 16>;

// The projector's sequence sets at start: a non-cinema set, then two cinema sets.
std::vector<SequenceSetDescriptor> DefaultSequenceSets();

struct PatternState {
    // CMD2_TEST_PATTERN_ENABLE: the pattern shown (0 off, 0x01 a file, 0x11 and 0x20 to 0x24
    // built in), its frequency in hundredths of a hertz and the file's name. A file overlaid
    // on the pattern shown (mode 0x02) reads back as a file; a frequency change (0xFF) keeps
    // the pattern, and off keeps the frequency.
    uint8_t testPatternMode = 0;
    uint16_t testPatternFrequency = 2400;
    std::string testPatternName;
    // CMD2_COMPOSITE_CONTROL: the compositing mode.
    uint8_t compositeMode = 0;
    // CMD2_FADE_A and CMD2_FADE_B, per plane (0 A, 1 B): the value and its duration in frames.
    std::array<uint8_t, 2> fadeValue = {255, 255};
    std::array<uint16_t, 2> fadeDuration = {0, 0};
    // CMD2_VIEW_PORT_CONTROL and CMD2_OVERLAY_FRAME_BUFFER_CONTROL per plane (Cmd3 0 or 1);
    // CMD2_DISPLAY_RECTANGLE (set only) the 13 bytes last set for each plane (bit 0 of byte 0).
    std::array<int16_t, 2> viewPortColumn = {0, 0};
    std::array<int16_t, 2> viewPortRow = {0, 0};
    std::array<uint8_t, 2> overlayFrameBuffer = {0, 0};
    std::array<std::vector<uint8_t>, 2> displayRectangle;
    // CMD2_3D_CONTROL: the four configuration bytes. CMD2_3D_DARK_TIME_ADJUSTMENT: the setting in
    // microseconds; the actual dark time read with it is the setting plus darkTimeOverheadUs.
    // CMD2_3D_LR_OUTPUT_REFERENCE_DELAY: the delay and the phase code.
    std::array<uint8_t, 4> control3d = {0, 0, 0, 0};
    uint16_t darkTimeUs = 500;
    uint16_t darkTimeOverheadUs = 12;
    int16_t lrReferenceDelayUs = 0;
    int16_t lrReferencePhase = 0;
    // CMD2_SCALAR_CALIBRATION: the four 16-bit fractions (index 0 to 3; 0 stands for 1.0).
    std::array<uint16_t, 4> scalarCalibration = {0, 0, 0, 0};
    // CMD2_SEQUENCE_SET_SELECT: the non-cinema and the cinema set (numbered from 1), which are
    // also the ones marked as in use; a set of a kind (1 non-cinema, 2 cinema) to a set the
    // projector has changes both. CMD2_SEQUENCE_SET_DATA: the descriptors; asked for one it
    // lacks, the projector answers status 1.
    uint8_t sequenceSetNonCinema = 1;
    uint8_t sequenceSetCinema = 2;
    std::vector<SequenceSetDescriptor> sequenceSets = DefaultSequenceSets();
};

class PatternCommands final : public CommandFamily {
public:
    using State = PatternState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
