// Whether a set of changed rectangles covers a pixel: what the change-tracking tests ask
// of every pixel that changed.
#pragma once

#include "platform/graphics/rect_set.h"

namespace testsupport {

inline bool Covered(const framebuffer::RectSet& set, int x, int y) {
    for (const framebuffer::Rect& r : set)
        if (r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2) return true;
    return false;
}

}  // namespace testsupport
