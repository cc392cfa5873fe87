// The screen array: 640x480 palette indices, shared by the graphics library (which
// writes it) and the backends (which present, compare or save it).
#pragma once

#include <array>
#include <cstdint>

#include "platform/graph.h"

namespace framebuffer {

constexpr int Width = graph::ScreenWidth;
constexpr int Height = graph::ScreenHeight;

using Pixels = std::array<uint8_t, Width * Height>;

Pixels& Screen();

// The standard 16-colour VGA palette as 0xRRGGBB.
extern const std::array<uint32_t, 16> Palette;

// A palette index as an opaque 0xAARRGGBB colour: what a window or a PNG shows.
inline uint32_t ArgbOf(uint8_t index) { return 0xFF000000u | Palette[index & 15]; }

// `count` palette indices as ArgbOf colours, and the whole screen so.
void RowToArgb(const uint8_t* indices, int count, uint32_t* out);
void ToArgb(const Pixels& screen, uint32_t* out);

}  // namespace framebuffer
