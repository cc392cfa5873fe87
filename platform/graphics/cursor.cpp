/*
 * Draws the arrow from a character map, one screen row at a time. The whole-frame version clips
 * the rows and leaves the columns to the row version.
 */
#include "platform/graphics/cursor.h"

#include <algorithm>

#include "platform/graphics/framebuffer.h"

namespace presented {

namespace {

// 'X' outline, 'o' fill, '.' see-through. The tip is the hot spot.
// clang-format off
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
// clang-format on

}  // namespace

void DrawArrowRow(uint32_t* line, int x1, int x2, int y, int tipX, int tipY) {
    const int row = y - tipY;
    if (row < 0 || row >= ArrowHeight) return;
    // Starts at the first arrow column inside the span: with x1 = 100 and tipX = 96, col begins at
    // 4 and writes line[0].
    for (int col = std::max(0, x1 - tipX); col < ArrowWidth && tipX + col <= x2; ++col) {
        const char c = Arrow[row][col];
        if (c == 'X')
            line[tipX + col - x1] = ArrowOutline;
        else if (c == 'o')
            line[tipX + col - x1] = ArrowFill;
    }
}

void DrawArrow(uint32_t* frame, int x, int y) {
    for (int py = std::max(y, 0); py < std::min(y + ArrowHeight, framebuffer::Height); ++py)
        DrawArrowRow(frame + py * framebuffer::Width, 0, framebuffer::Width - 1, py, x, y);
}

}  // namespace presented
