/*
 * Builds the title and About texts from the version fields; y is never shown.
 */
#include "terminal/quillon_version.h"

#include <cstdio>

namespace quillon {

namespace {

std::string Build(const char* head, const ProductVersion& v) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%s%d.%d", head, static_cast<int>(v.w & 0xFF), static_cast<int>(v.x & 0xFF));
    // Appends at n, over the first terminator: version 1.0 with z = 7 ends in "1.0.007".
    if ((v.z & 0xFF) != 0) std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ".%03d", static_cast<int>(v.z & 0xFF));
    return buf;
}

}  // namespace

std::string FormatFrameTitle(const ProductVersion& v) { return Build("Quillon V", v); }
std::string FormatAboutVersion(const ProductVersion& v) { return Build("Quillon Version ", v); }

}  // namespace quillon
