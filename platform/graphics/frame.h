// What the window shows: the screen array in colour with the cursor over it. It is kept
// up to date region by region, so that a present converts and sends only what changed.
#pragma once

#include <cstdint>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/rect_set.h"

namespace presented {

struct CursorSpot {
    bool visible;
    int x, y;
    bool operator==(const CursorSpot&) const = default;
};

// Fills a whole 640x480 ARGB frame.
void ComposeFrame(const framebuffer::Pixels& screen, const CursorSpot& cursor, uint32_t* frame);

// Brings a frame that showed the screen with the cursor at `before` up to date with the
// screen as it is now and the cursor at `now`, given every rectangle of the screen that
// changed meanwhile. Only those rectangles and the cursor's two places are looked at;
// what comes back covers just the pixels of the frame that really changed (none when a
// change was undone before it was shown).
framebuffer::RectSet UpdateFrame(const framebuffer::Pixels& screen, const framebuffer::RectSet& changes,
                                 const CursorSpot& before, const CursorSpot& now, uint32_t* frame);

}  // namespace presented
