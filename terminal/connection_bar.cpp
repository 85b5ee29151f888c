/*
 * Logic of the connection bar that needs no window: a sorted history of commands without
 * duplicates, the reading and checking of the port text, and the placement of the controls for a
 * given width. The window side passes in plain values and applies the rectangles it gets back.
 */
#include "terminal/connection_bar.h"

#include <algorithm>
#include <climits>

#include "platform/strings.h"

namespace quillon {

const char* const kPortItems[3] = {"5000", "3002", "5001"};

bool CommandHistory::Add(const std::string& text) {
    if (text.empty()) return false;
    for (const std::string& item : items_)
        if (plat::CompareNoCase(item, text) == 0) return false;
    // The same case-blind comparison as in the duplicate scan picks the place, so the list stays
    // sorted without a later sort.
    auto at = std::upper_bound(items_.begin(), items_.end(), text,
                               [](const std::string& a, const std::string& b) { return plat::CompareNoCase(a, b) < 0; });
    items_.insert(at, text);
    return true;
}

int ParsePortText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    // Capping after each digit keeps v from overflowing however long the text is: "99999999999"
    // ends as 2147483647, which IsValidPort refuses. Reading stops at the first non-digit, so
    // "5000x" gives 5000.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min<long long>(v * 10 + (text[i] - '0'), INT_MAX);
    return static_cast<int>(negative ? -v : v);
}

bool IsValidPort(int port) { return port >= 1 && port <= 65535; }

std::string InvalidPortText(int port) { return "Invalid Port number: " + std::to_string(port) + "."; }

BarLayout ComputeBarLayout(int width, bool smallFonts) {
    const int ipWidth = smallFonts ? 135 : 180;
    const int portWidth = smallFonts ? 65 : 85;
    const int ipHeight = smallFonts ? 21 : 25;
    const int x = width - portWidth;
    const int y = x - ipWidth;
    BarLayout layout;
    // With large fonts a width of 800 gives x = 715 and y = 535: the command box ends at 550, the
    // address starts at 553 and the port at 733. At a width of 250, y + 15 is 0 and the command
    // box gets no rectangle.
    if (y + 15 > 0) layout.commandBox = BarRect{0, 2, y + 15, 12};
    if (width > 0) {
        layout.address = BarRect{y + 18, 2, ipWidth, ipHeight};
        layout.port = BarRect{x + 18, 2, portWidth, 12};
    }
    return layout;
}

}  // namespace quillon
