// Where the screen array changed since a backend last looked: every drawing operation
// marks the rectangle it touched, so a present can convert and send just those.
#pragma once

#include <cstdint>

#include "platform/graphics/rect_set.h"

namespace framebuffer {

// Clipped to the screen; an empty (x1 > x2 or y1 > y2) or off-screen rectangle marks
// nothing.
void MarkChanged(int x1, int y1, int x2, int y2);
void MarkAllChanged();

bool HasChanges();
// Counts every marking, so a backend can tell whether anything was drawn at all between
// two of its looks, also what was since taken.
uint64_t ChangeCount();
// The rectangles marked since the last call, which are then forgotten.
RectSet TakeChanges();

}  // namespace framebuffer
