/*
 * Whole-string versions of the header's character helpers, working byte by byte, so bytes outside
 * ASCII keep their value.
 */
#include "platform/strings.h"

namespace plat {

std::string Upper(std::string s) {
    // Picks the char overload from the header, so this is no recursion.
    for (char& c : s) c = Upper(c);
    return s;
}

std::string Trim(const std::string& s) {
    // For a string of white space only, b runs up to e and the result is empty.
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace plat
