/*
 * Formats into a small stack buffer first and runs the format again, straight into the string,
 * only when the text is longer.
 */
#include "platform/format.h"

#include <cstdarg>
#include <cstdio>

std::string StrPrintf(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf uses up its va_list, so the second run needs a copy of its own.
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (n < static_cast<int>(sizeof buf)) {
        out.assign(buf, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    }
    va_end(again);
    return out;
}
