#pragma once
// Text helpers on ASCII rules: case and white space as the C locale has them, whatever locale
// the user runs, so that commands, names and keys compare the same everywhere.
#include <string>

namespace plat {

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Upper(std::string s);
// Without the white space at both ends.
std::string Trim(const std::string& s);
bool EqualNoCase(const std::string& a, const std::string& b);
// <0, 0, >0 as a is before, equal to or after b, comparing lower-cased bytes as unsigned; a
// prefix comes first.
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace plat
