// Registered icons and string tables.
#include "framework/resources.h"

#include <cstdlib>
#include <map>

namespace fw {

namespace {

// Both maps hold addresses inside the vectors passed at registration, not copies, so growing or
// reassigning such a vector afterwards would leave dangling entries here.
struct Registry {
    std::map<int, const IconResource*> icons;
    std::map<int, const std::string*> strings;
};

// Built on the first call, so registration works even from another file's static initialiser.
Registry& R() {
    static Registry registry;
    return registry;
}

}  // namespace

const IconImage* IconResource::ImageFor(int size) const {
    const IconImage* best = nullptr;
    for (const IconImage& image : images) {
        if (best == nullptr) {
            best = &image;
            continue;
        }
        // With widths 16 and 32 and a wanted size of 24, both are 8 away and the 32 wins, whatever
        // their order in the list.
        const int d = std::abs(image.width - size), bestD = std::abs(best->width - size);
        if (d < bestD || (d == bestD && image.width > best->width)) best = &image;
    }
    return best;
}

IconImage BlankIcon(int size) {
    IconImage image;
    image.width = image.height = size;
    image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    return image;
}

void FillIconRect(IconImage& image, double x0, double y0, double x1, double y1, uint32_t rgb) {
    const int size = image.width;
    // The end is exclusive: on a side of 16, 0.25 to 0.75 fills pixels 4 to 11, and a rectangle
    // starting at 0.75 does not overlap it.
    for (int y = static_cast<int>(y0 * size); y < static_cast<int>(y1 * size) && y < size; ++y)
        for (int x = static_cast<int>(x0 * size); x < static_cast<int>(x1 * size) && x < size; ++x) {
            uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            // The casts keep the low byte: 0xFF8000 gives 255, 128, 0.
            px[0] = static_cast<uint8_t>(rgb >> 16);
            px[1] = static_cast<uint8_t>(rgb >> 8);
            px[2] = static_cast<uint8_t>(rgb);
            px[3] = 255;
        }
}

void RegisterIcons(const std::vector<IconResource>& icons) {
    // An id registered again replaces the earlier entry.
    for (const IconResource& icon : icons) R().icons[icon.id] = &icon;
}

const IconResource* FindIcon(int id) {
    auto it = R().icons.find(id);
    return it == R().icons.end() ? nullptr : it->second;
}

void RegisterStringTable(const std::vector<StringResource>& strings) {
    for (const StringResource& s : strings) R().strings[s.id] = &s.text;
}

const std::string* FindString(int id) {
    auto it = R().strings.find(id);
    return it == R().strings.end() ? nullptr : it->second;
}

}  // namespace fw

bool LoadString(std::string& text, int id) {
    const std::string* found = fw::FindString(id);
    // A registered but empty string still returns true, so only the result tells it from a missing
    // one.
    text = found != nullptr ? *found : std::string();
    return found != nullptr;
}
