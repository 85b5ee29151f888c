#pragma once
// printf-style formatting into a std::string of any length.
#include <string>

std::string StrPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
