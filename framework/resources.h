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

// One shape of a picture drawn from shapes, on a grid of 16 by 16 pixels: filled, then outlined.
// Colours are 0xAARRGGBB; alpha 0 (the default) is none.
struct IconShape {
    enum class Type {
        Rect,     // points: x, y, width, height
        Ellipse,  // points: the rectangle it fits
        Line,     // points: x0, y0, x1, y1 (outlined only)
        Polygon,  // points: x, y of each corner, closed
        Text,     // points: the rectangle it is centred in; in the pen's colour, bold
    };
    Type type = Type::Rect;
    std::vector<double> points{};
    uint32_t fill = 0;
    uint32_t pen = 0;
    double penWidth = 1.0;
    std::string text{};
    int textPixels = 0;  // the text's height
};

// An icon resource: the same picture in several sizes (the backend picks the one that suits),
// or a small picture drawn from shapes (a toolbar button's).
struct IconResource {
    int id = 0;
    std::vector<IconImage> images{};
    std::vector<IconShape> shapes{};
    // The image closest to the wanted size (the larger one on a tie); nullptr when empty.
    const IconImage* ImageFor(int size) const;
};

struct StringResource {
    int id = 0;
    std::string text;  // UTF-8
};

// A transparent image of size x size, and an opaque rectangle on it, its corners as fractions
// of the side (the pixels whose top-left corner lies within), for icons drawn as rectangles.
IconImage BlankIcon(int size);
void FillIconRect(IconImage& image, double x0, double y0, double x1, double y1, uint32_t rgb);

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
