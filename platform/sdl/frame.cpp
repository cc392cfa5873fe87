/*
 * The order matters: the conversion fills the frame, so the arrow has to come after it.
 */
#include "platform/sdl/frame.h"

#include "platform/sdl/cursor.h"

namespace sdl {

void ComposeFrame(const framebuffer::Pixels& screen, const CursorSpot& cursor, uint32_t* frame) {
    framebuffer::ToArgb(screen, frame);
    if (cursor.visible) DrawArrow(frame, cursor.x, cursor.y);
}

}  // namespace sdl
