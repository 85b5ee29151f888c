// Registered icons and string tables.
#include "framework/resources.h"

#include <cstdlib>
#include <map>

namespace fw {

namespace {

struct Registry {
    std::map<int, const IconResource*> icons;
    std::map<int, const std::string*> strings;
};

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
        const int d = std::abs(image.width - size), bestD = std::abs(best->width - size);
        if (d < bestD || (d == bestD && image.width > best->width)) best = &image;
    }
    return best;
}

void RegisterIcons(const std::vector<IconResource>& icons) {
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
    text = found != nullptr ? *found : std::string();
    return found != nullptr;
}
