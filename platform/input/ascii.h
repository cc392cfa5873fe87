// Case in ASCII letters only: the keyboard's upper-casing, SDL's driver names and file
// endings fold A..Z and nothing else, whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ascii {

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

std::string Lower(std::string text);
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace ascii
