#pragma once
#include <array>
#include <cstdint>
namespace graph {
// Row bytes of each code-page-437 glyph, top row first, bit 7 the leftmost pixel.
using Glyph8x8 = std::array<uint8_t, 8>;
const std::array<Glyph8x8, 256>& Font8x8();
}  // namespace graph
