// One presented frame: the screen array in colour with the cursor over it.
#pragma once

#include <cstdint>

#include "platform/framebuffer.h"

namespace sdl {

struct CursorSpot {
    bool visible;
    int x, y;
    bool operator==(const CursorSpot&) const = default;
};

// Fills a 640x480 ARGB frame.
void ComposeFrame(const framebuffer::Pixels& screen, const CursorSpot& cursor, uint32_t* frame);

}  // namespace sdl
