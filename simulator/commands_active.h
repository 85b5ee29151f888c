#pragma once
// Built-in answers: the named files made from ACTIVE and from PCF files, the copy of a named
// file into a PCF, and the macros run (commands_active.cpp). The files live in ProjectorFs.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simulator/command_family.h"

namespace sim {

constexpr uint8_t kCmd2ExecuteMacroFile = 0x17;  // CMD2_EXECUTE_MACRO_FILE
constexpr uint8_t kCmd2SaveFromActive = 0x22;    // CMD2_SAVE_FROM_ACTIVE
constexpr uint8_t kCmd2CopyToPcf = 0x2A;         // CMD2_COPY_TO_PCF
constexpr uint8_t kCmd2SaveFromPcf = 0x2B;       // CMD2_SAVE_FROM_PCF

// How a macro ends when run: its status (Cmd3 of the acknowledgement) and the data behind it.
struct MacroOutcome {
    uint8_t status = 0;
    std::vector<uint8_t> data;
};

struct ActiveFilesState {
    // CMD2_EXECUTE_MACRO_FILE runs a stored MACRO file: the names run, in order, and the
    // outcome of each name that does not simply succeed (by name as stored). A macro that is
    // not stored is answered with kFsNotPresent.
    std::vector<std::string> macrosRun;
    std::map<std::string, MacroOutcome> macroOutcomes;
    // The acknowledgement of a macro goes out this long after its request.
    int macroRunMs = 0;
};

class ActiveFileCommands final : public CommandFamily {
public:
    using State = ActiveFilesState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
