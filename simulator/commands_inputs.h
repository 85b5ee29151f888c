#pragma once
// Built-in answers: the eight opto-isolated general-purpose inputs and the eight A/D inputs
// (commands_inputs.cpp).
#include <array>
#include <cstdint>
#include <string>

#include "simulator/command_family.h"

namespace sim {

constexpr uint8_t kCmd2OptoIsolatedGpiConfig = 0x43;          // CMD2_OPTO_ISOLATED_GPI_CONFIG
constexpr uint8_t kCmd2OptoIsolatedGpoConfig = 0x44;          // CMD2_OPTO_ISOLATED_GPO_CONFIG
constexpr uint8_t kCmd2GeneralPurposeAdInputsStatus = 0x4A;   // CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS

struct InputsState {
    // CMD2_OPTO_ISOLATED_GPI_CONFIG query with Cmd3 0: the inputs' levels, input 1 in bit 0.
    uint8_t gpiValues = 0x05;
    // The same command with Cmd3 input * 16 + edge (inputs 1 to 8, 0 falling, 1 rising): the
    // macro each edge starts, by entry (input - 1) * 2 + edge; empty for none. A set takes an
    // empty name or the name of a stored macro file, and refuses others (status 1).
    std::array<std::string, 16> gpiMacros = {"DOUSER_OPEN", "", "", "", "LAMP_ON"};
    // CMD2_OPTO_ISOLATED_GPO_CONFIG per output 1 to 7: 0 low, 1 high, 3 toggling. A set with Cmd3
    // output * 16 + action: 0 low, 1 high, 2 one toggle (low and high swap), 3 toggling.
    std::array<uint8_t, 7> gpoStates = {0, 1, 0, 0, 0, 0, 3};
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
