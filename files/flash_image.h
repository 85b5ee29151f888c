#pragma once
// The Flash page's PC files, read whole before anything goes to the projector, and the one
// message that writes the DVI-EDID PROM (flash_image.cpp). Without windows: the page and the
// fuzzer share them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCmd2Protocol;

namespace flashimage {

enum class Load {
    Ok,
    Empty,      // a file of 0 bytes
    TooLarge,   // 4 GiB or more: the projector's sizes are 32-bit
    WrongSize,  // a PROM image neither 128 nor 256 bytes long
    ShortRead,  // fewer bytes than the file's length came (an error, or the file changed)
};

// Reads up to size bytes (fewer only at the end of the file): the count, or -1 on an error.
using Reader = std::function<long(void* data, size_t size)>;

// A firmware, FPGA or data image of `size` bytes, read whole. Every result but Ok leaves
// `image` empty; Empty and TooLarge read nothing.
Load LoadImage(uint64_t size, const Reader& read, std::vector<uint8_t>& image);

// A DVI-EDID PROM image: 128 or 256 bytes.
constexpr bool EdidSize(uint64_t size) { return size == 128 || size == 256; }
Load LoadEdid(uint64_t size, const Reader& read, std::vector<uint8_t>& prom);

// CMD2_UPDATE_DEVICE with the PROM image. ok, with the success line logged; or the failure's
// text, already logged, for the page's box.
struct EdidOutcome {
    bool ok = false;
    std::string text;
};
EdidOutcome WriteEdidProm(CCmd2Protocol& lib, const std::vector<uint8_t>& prom, const std::string& fileName);

}  // namespace flashimage
