/*
 * Owns the one screen array, which starts all black, and the colour table; Screen returns a
 * reference, so drawing shows at once to its readers.
 */
#include "platform/graphics/framebuffer.h"

namespace framebuffer {

namespace {
Pixels screen{};
}  // namespace

const std::array<uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Pixels& Screen() { return screen; }

}  // namespace framebuffer
