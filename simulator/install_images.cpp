/*
 * Writes and reads the version header of simulated images, and collects the versions found in a
 * file system. MakeVersionedImage and ImageVersion share one byte layout and must change together;
 * FileSystemVersions walks the folders from the root and puts each file's bytes through
 * ImageVersion.
 */
#include "simulator/install_images.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "simulator/projector_fs.h"

namespace sim {

std::vector<uint8_t> MakeVersionedImage(uint8_t component, uint32_t version, size_t size) {
    std::vector<uint8_t> image(std::max(size, kImageVersionHeaderBytes));
    for (size_t i = kImageVersionHeaderBytes; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 131 + component) >> 3);
    std::memcpy(image.data(), kImageVersionMark, sizeof kImageVersionMark);
    image[4] = component;
    // Low byte first: 0x0802000A is stored as 0A 00 02 08 in bytes 8 to 11.
    for (int b = 0; b < 4; ++b) image[8 + b] = static_cast<uint8_t>(version >> (8 * b));
    return image;
}

bool ImageVersion(const uint8_t* data, size_t size, uint8_t& component, uint32_t& version) {
    if (size < kImageVersionHeaderBytes || std::memcmp(data, kImageVersionMark, sizeof kImageVersionMark) != 0)
        return false;
    component = data[4];
    version = 0;
    for (int b = 0; b < 4; ++b) version |= static_cast<uint32_t>(data[8 + b]) << (8 * b);
    return true;
}

namespace {

constexpr uint8_t kDirectoryAttribute = 0x10;

void Scan(const ProjectorFs& fs, const std::string& folder, std::map<uint8_t, uint32_t>& out, int depth) {
    // Bounds the recursion: the root is depth 0, so folders nested more than 16 below it are not
    // read.
    if (depth > 16) return;
    for (const FsEntry& e : fs.List(folder)) {
        const std::string path = folder + e.name;
        if (e.attributes & kDirectoryAttribute) {
            Scan(fs, path + "\\", out, depth + 1);
            continue;
        }
        const std::optional<FsFile> f = fs.File(path);
        uint8_t component = 0;
        uint32_t version = 0;
        // When two files carry the same component, the one scanned later wins.
        if (f && ImageVersion(f->bytes.data(), f->bytes.size(), component, version)) out[component] = version;
    }
}

}  // namespace

std::map<uint8_t, uint32_t> FileSystemVersions(const ProjectorFs& fs) {
    std::map<uint8_t, uint32_t> out;
    Scan(fs, "\\", out, 0);
    return out;
}

}  // namespace sim
