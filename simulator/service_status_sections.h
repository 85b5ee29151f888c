#pragma once
// The special status sections the projector answers at start (CMD2_SYSTEM_STATUS with Cmd3
// 0x80 task table, 0x81 signal-processor interface, 0x82 A-T-S sections).
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

std::map<uint8_t, std::vector<uint8_t>> DefaultSpecialStatus();

}  // namespace sim
