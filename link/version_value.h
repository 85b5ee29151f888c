#pragma once
// A projector component's version: major in bits 31-24, minor in 23-16, build in 15-0, and
// whether it was read from the projector at all.
#include <cstdint>
#include <string>

class CVersionValue {
public:
    CVersionValue() : valid(0) {}  // value is set by its owner before it is read
    virtual ~CVersionValue() = default;

    uint32_t value;
    uint8_t valid;  // 1: value holds a version read from the projector
};

constexpr uint32_t PackVersion(unsigned major, unsigned minor, unsigned build) {
    return ((major & 0xFFu) << 24) | ((minor & 0xFFu) << 16) | (build & 0xFFFFu);
}
constexpr int VersionMajor(uint32_t packed) { return static_cast<int>(packed >> 24); }
constexpr int VersionMinor(uint32_t packed) { return static_cast<int>((packed >> 16) & 0xFF); }
constexpr int VersionBuild(uint32_t packed) { return static_cast<int>(packed & 0xFFFF); }

// "%d.%02d (%d)": 8.00 (92), 7.02 (5), 7.100 (5).
std::string FormatVersion(int major, int minor, int build);
std::string FormatVersion(uint32_t packed);
