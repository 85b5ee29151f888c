#pragma once
// Built-in answers: the eight opto-isolated general-purpose inputs and the eight A/D inputs
// (commands_inputs.cpp).
#include <array>
#include <cstdint>

#include "simulator/command_family.h"

namespace sim {

constexpr uint8_t kCmd2OptoIsolatedGpiConfig = 0x43;          // CMD2_OPTO_ISOLATED_GPI_CONFIG
constexpr uint8_t kCmd2GeneralPurposeAdInputsStatus = 0x4A;   // CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS

struct InputsState {
    // CMD2_OPTO_ISOLATED_GPI_CONFIG query with Cmd3 0: the inputs' levels, input 1 in bit 0.
    uint8_t gpiValues = 0x05;
    // CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS: the eight readings (0 to 65535 for 0 to 3 V).
    std::array<uint16_t, 8> adReadings = {21845, 43690, 32768, 0, 65535, 10923, 54613, 16384};
};

class InputsCommands final : public CommandFamily {
public:
    using State = InputsState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
