/*
 * Holds the one screen array and the palette, and turns indices into opaque colours.
 */
#include "platform/framebuffer.h"

namespace framebuffer {

namespace {
Pixels screen{};
}  // namespace

const std::array<uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Pixels& Screen() { return screen; }

void ToArgb(const Pixels& pixels, uint32_t* out) {
    // Working out the sixteen colours first leaves one table lookup per pixel.
    uint32_t argb[16];
    for (uint8_t i = 0; i < 16; ++i) argb[i] = ArgbOf(i);
    for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = argb[pixels[i] & 15];
}

}  // namespace framebuffer
