#pragma once
// The program's product version (w.x.y.z) and the texts built from it.
#include <string>

namespace quillon {

struct ProductVersion {
    unsigned w = 0, x = 0, y = 0, z = 0;
};

constexpr ProductVersion kProductVersion{1, 0, 0, 0};

// "Quillon V%d.%d", then ".%03d" with the fourth field when it is not 0; each field is taken to
// its low 8 bits.
std::string FormatFrameTitle(const ProductVersion& v = kProductVersion);
// "Quillon Version %d.%d" under the same rule (the About box, text 1003).
std::string FormatAboutVersion(const ProductVersion& v = kProductVersion);

}  // namespace quillon
