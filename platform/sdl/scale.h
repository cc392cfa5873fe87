// The screen scaled into the window's output pixels, nearest neighbour, rectangle by
// rectangle. Pure arithmetic over pixel buffers, so every size can be checked without a
// window. An output pixel shows the screen pixel under its centre, the same pixel that
// a click there lands on (WindowToScreen).
#pragma once

#include <cstdint>

#include "platform/graphics/rect_set.h"
#include "platform/sdl/viewport.h"

namespace sdl {

// The output pixels that show screen rectangle r when the screen fills viewport v;
// empty when v is.
framebuffer::Rect ScaledRect(const framebuffer::Rect& r, const Viewport& v);

// Writes those output pixels from a 640x480 frame. out is output pixel (0, 0) of a
// buffer whose rows are pitch pixels apart.
void ScaleRect(const uint32_t* frame, const framebuffer::Rect& r, const Viewport& v, uint32_t* out, int pitch);

}  // namespace sdl
