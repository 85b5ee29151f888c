#pragma once
// The command families the simulator answers, in the order they are installed. A family is
// its commands_<family>.h/.cpp (see command_family.h) and one entry here.
#include "simulator/commands_active.h"
#include "simulator/commands_bridge.h"
#include "simulator/commands_display.h"
#include "simulator/commands_files.h"
#include "simulator/commands_inputs.h"
#include "simulator/commands_login.h"
#include "simulator/commands_maintenance.h"
#include "simulator/commands_pattern.h"
#include "simulator/commands_ports.h"
#include "simulator/commands_security.h"
#include "simulator/commands_status.h"
#include "simulator/commands_timeline.h"
#include "simulator/commands_timers.h"
#include "simulator/commands_bus.h"

namespace sim {

using CommandFamilies = FamilyList<StatusCommands, PortCommands, LoginCommands, MaintenanceCommands, FileCommands,
                                   SecurityCommands, DisplayCommands, PatternCommands, TimelineCommands,
                                   InputsCommands, BusCommands, ActiveFileCommands, BridgeCommands,
                                   TimersCommands>;

}  // namespace sim
