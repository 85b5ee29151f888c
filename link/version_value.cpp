/*
 * Formats versions as text; the packed form is split and passed to the three-number form.
 */
#include "link/version_value.h"

#include <cstdio>

std::string FormatVersion(int major, int minor, int build) {
    // Three 11-character ints, the punctuation and the terminator need 38 bytes.
    char text[48];
    std::snprintf(text, sizeof text, "%d.%02d (%d)", major, minor, build);
    return text;
}

std::string FormatVersion(uint32_t packed) {
    return FormatVersion(VersionMajor(packed), VersionMinor(packed), VersionBuild(packed));
}
