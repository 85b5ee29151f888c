#pragma once
// Icons and string tables: kept as data by each program (resources/<program>/) and registered
// once at start, as the dialog templates are.
#include <cstdint>
#include <string>
#include <vector>

namespace fw {

// One image of an icon: rows top to bottom, 4 bytes per pixel in the order R, G, B, A
// (alpha 0 transparent, 255 opaque), not premultiplied.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// An icon resource: the same picture in several sizes (the backend picks the one that suits).
struct IconResource {
    int id = 0;
    std::vector<IconImage> images;
    // The image closest to the wanted size (the larger one on a tie); nullptr when empty.
    const IconImage* ImageFor(int size) const;
};

struct StringResource {
    int id = 0;
    std::string text;  // UTF-8
};

// The data stays owned by the caller and must outlive every window that uses it.
void RegisterIcons(const std::vector<IconResource>& icons);
const IconResource* FindIcon(int id);
void RegisterStringTable(const std::vector<StringResource>& strings);
const std::string* FindString(int id);

}  // namespace fw

// An icon as windows take it: the registered resource (nullptr: none).
using HICON = const fw::IconResource*;

// The string with this id from the string table; false (and `text` emptied) when there is none.
bool LoadString(std::string& text, int id);
