#pragma once
// Images that carry their version: how the simulated projector knows which version a flash
// image or an executable file brings. An image that begins with the mark carries a 32-bit
// version and, for a file, the component (a CMD2_VERSION code) it is; a flash image is the
// component its flash code names. After the next reset the projector reports that version.
// Images without the mark change no version.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

class ProjectorFs;

constexpr uint8_t kImageVersionMark[4] = {'L', 'M', 'R', 'V'};
constexpr size_t kImageVersionHeaderBytes = 12;  // mark, component, three zero bytes, version LE

// size bytes (at least the header): the header, then a pattern that differs from byte to byte.
std::vector<uint8_t> MakeVersionedImage(uint8_t component, uint32_t version, size_t size);
// true, with component and version, for an image that carries them.
bool ImageVersion(const uint8_t* data, size_t size, uint8_t& component, uint32_t& version);
// The versions the files of the file system carry, by component.
std::map<uint8_t, uint32_t> FileSystemVersions(const ProjectorFs& fs);

}  // namespace sim
