/*
 * Paints a small arrow, held as rows of text, into a frame of framebuffer::Width pixels per row;
 * see-through cells leave the frame as it was, so the picture must already be there.
 */
#include "platform/sdl/cursor.h"

#include "platform/framebuffer.h"

namespace sdl {

namespace {

// 'X' outline, 'o' fill, '.' see-through. The tip is the hot spot.
constexpr const char* Arrow[ArrowHeight] = {
    "X..........",
    "XX.........",
    "XoX........",
    "XooX.......",
    "XoooX......",
    "XooooX.....",
    "XoooooX....",
    "XooooooX...",
    "XoooooooX..",
    "XooooooooX.",
    "XoooooXXXXX",
    "XooXooX....",
    "XoX.XooX...",
    "XX..XooX...",
    "X....XooX..",
    "......XX...",
};

}  // namespace

void DrawArrow(uint32_t* frame, int x, int y) {
    for (int row = 0; row < ArrowHeight; ++row) {
        const int py = y + row;
        if (py < 0 || py >= framebuffer::Height) continue;
        uint32_t* line = frame + py * framebuffer::Width;
        for (int col = 0; col < ArrowWidth; ++col) {
            const int px = x + col;
            // x and y may lie off the frame. At x = Width - 1 just column 0 is drawn; without this
            // test column 1 would spill onto the next row.
            if (px < 0 || px >= framebuffer::Width) continue;
            const char c = Arrow[row][col];
            if (c == 'X') line[px] = ArrowOutline;
            else if (c == 'o') line[px] = ArrowFill;
        }
    }
}

}  // namespace sdl
