/*
 * Reads and writes those ACTIVE codes whose data are spread over several entries of the map.
 * StoreActiveParts cuts a block into its entries and ReadActiveParts joins them again, so a part
 * stored under its own code shows up in the next read of the whole. Both return false for other
 * codes, which the caller then handles itself.
 */
#include "simulator/active_parts.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

constexpr uint8_t kCscP7 = 0x0E, kMcgd = 0x0D, kTcgd = 0x02;
constexpr size_t kMatrixBytes = 48, kMcgdBytes = 22, kTcgdBytes = 136;
constexpr uint8_t kLutAl = 0x03, kLutDg = 0x04, kColourStep = 0x10;

// The low digit names the table and the high digit the colour: 0x23 passes as LUT-AL red, 0x43 is
// out of range.
bool IsLut(uint8_t code) { return code < 0x40 && ((code & 0x0F) == kLutAl || (code & 0x0F) == kLutDg); }

// Data for all colours as one part per colour.
std::array<std::vector<uint8_t>, 3> Split(const std::vector<uint8_t>& all) {
    const size_t n = all.size();
    // The lengths taken as three colours; 1536 gives 512 bytes each. Data of another length go
    // whole to each colour.
    const bool three = n == 6 || n == 1536 || n == 3072 || n == 6144 || n == 12288 || n == 24576;
    if (!three) return {all, all, all};
    const auto at = [&](size_t i) { return all.begin() + static_cast<std::ptrdiff_t>(i * n / 3); };
    return {std::vector<uint8_t>(at(0), at(1)), std::vector<uint8_t>(at(1), at(2)), std::vector<uint8_t>(at(2), all.end())};
}

std::vector<uint8_t> Part(const ActiveMap& active, uint8_t code, size_t size) {
    auto it = active.find(code);
    std::vector<uint8_t> out = it == active.end() ? std::vector<uint8_t>() : it->second;
    // Pads a short or missing part with zeros and cuts a long one, so the parts behind it keep
    // their offsets.
    out.resize(size, 0);
    return out;
}

}  // namespace

bool ReadActiveParts(const ActiveMap& active, uint8_t code, std::vector<uint8_t>* out) {
    out->clear();
    if (code == kCscP7) {
        // Without this, a block never stored would read as 206 zeros instead of empty.
        if (!active.count(kCscP7) && !active.count(kMcgd) && !active.count(kTcgd)) return true;
        for (const auto& [part, size] : {std::pair{kCscP7, kMatrixBytes}, {kMcgd, kMcgdBytes}, {kTcgd, kTcgdBytes}}) {
            const std::vector<uint8_t> bytes = Part(active, part, size);
            out->insert(out->end(), bytes.begin(), bytes.end());
        }
        return true;
    }
    if (!IsLut(code)) return false;
    const uint8_t base = code & 0x0F;
    std::array<std::vector<uint8_t>, 3> parts;
    for (int c = 0; c < 3; ++c) {
        auto it = active.find(static_cast<uint8_t>(base + kColourStep * (c + 1)));
        if (it == active.end()) return true;  // nothing held
        parts[c] = it->second;
    }
    // For one colour the high digit gives the index: 0x23 / 0x10 - 1 is 1, red.
    if (code != base) {
        *out = parts[code / kColourStep - 1];
    } else if (parts[0].empty() || parts[1].empty() || parts[2].empty()) {
        // A colour never given data: all colours hold nothing as one.
    } else if (parts[0] == parts[1] && parts[1] == parts[2]) {
        *out = parts[0];
    } else {
        for (const auto& p : parts) out->insert(out->end(), p.begin(), p.end());
    }
    return true;
}

bool StoreActiveParts(ActiveMap& active, uint8_t code, const std::vector<uint8_t>& bytes) {
    if (code == kCscP7) {
        const auto piece = [&](size_t from, size_t size) {
            // Clamping lets a short block through: 60 bytes give parts of 48, 12 and 0.
            const size_t a = std::min(from, bytes.size()), b = std::min(from + size, bytes.size());
            return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(a),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(b));
        };
        active[kCscP7] = piece(0, kMatrixBytes);
        active[kMcgd] = piece(kMatrixBytes, kMcgdBytes);
        active[kTcgd] = piece(kMatrixBytes + kMcgdBytes, kTcgdBytes);
        return true;
    }
    if (!IsLut(code)) return false;
    const uint8_t base = code & 0x0F;
    if (code == base) {
        const auto parts = Split(bytes);
        for (int c = 0; c < 3; ++c) active[static_cast<uint8_t>(base + kColourStep * (c + 1))] = parts[c];
        return true;
    }
    // One colour: the others keep what they held (nothing held reads as empty data).
    for (int c = 1; c <= 3; ++c) active.try_emplace(static_cast<uint8_t>(base + kColourStep * c));
    active[code] = bytes;
    return true;
}

}  // namespace sim
