// UTF-8, as the desktop hands text over and as file names and JSON carry it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utf8 {

// The length of the well-formed sequence at `at` (1 for ASCII), or 0 when the bytes
// there are none: a stray or cut sequence, an overlong form, a surrogate, beyond U+10FFFF.
std::size_t SequenceLength(std::string_view text, std::size_t at);
// The code point of the well-formed sequence of that length at `at`.
uint32_t CodePoint(std::string_view text, std::size_t at, std::size_t length);
// Appends a code point below U+10000.
void Append(std::string& out, uint32_t codepoint);

}  // namespace utf8
