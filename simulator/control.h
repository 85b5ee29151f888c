#pragma once
// The line commands of lumora-projector-sim's standard input: faults and immediate acts that a
// script can give a running simulator, one per line.
#include <string>

#include "simulator/projector_sim.h"

namespace sim {

// Applies one command line; returns "ok" or "error: <reason>". Blank lines give "".
std::string ApplyControlLine(Projector& projector, const std::string& line);

// "COMPONENT=VALUE" (decimal or 0x-hex each): a CMD2_VERSION answer. False when malformed.
bool ParseVersionAssignment(const std::string& text, uint8_t* component, uint32_t* value);

// The command list, as printed by --help.
extern const char kControlHelp[];

}  // namespace sim
