#pragma once
// ACTIVE data that the projector keeps in parts (projector_fs.cpp stores and reads ACTIVE
// through these):
// - CSC-P7 (0x0E) is its matrix (48 bytes) followed by MCGD (0x0D, 22 bytes) and TCGD (0x02,
//   136 bytes); writing either record shows in the block, writing the block sets all three. The
//   simulator does not compute the matrix: it stays as set.
// - LUT-AL (0x03) and LUT-DG (0x04) hold one table or parametric value per colour (the codes
//   + 0x10 green, + 0x20 red, + 0x30 blue). Data for all colours go to each colour, split when
//   they hold three (6 bytes, or three tables); the code of all colours reads one value or table
//   when the three are equal, else the three one after the other (nothing while a colour holds
//   nothing).
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

using ActiveMap = std::map<uint8_t, std::vector<uint8_t>>;

// True when `code` is kept in parts; then *out is what it reads (empty: nothing held).
bool ReadActiveParts(const ActiveMap& active, uint8_t code, std::vector<uint8_t>* out);
// True when `code` is kept in parts; then the parts took the bytes.
bool StoreActiveParts(ActiveMap& active, uint8_t code, const std::vector<uint8_t>& bytes);

}  // namespace sim
