// The mouse cursor: a classic arrow drawn over a presented frame, never into the
// screen array.
#pragma once

#include <cstdint>

namespace presented {

constexpr int ArrowWidth = 11;
constexpr int ArrowHeight = 16;
constexpr uint32_t ArrowOutline = 0xFF000000u;
constexpr uint32_t ArrowFill = 0xFFFFFFFFu;

// Draws the arrow with its tip at (x, y) into a 640x480 ARGB frame, clipped to it.
void DrawArrow(uint32_t* frame, int x, int y);
// The part of the arrow (tip at tipX, tipY) that lies on screen row y and columns
// x1..x2, drawn into line, whose first pixel is column x1.
void DrawArrowRow(uint32_t* line, int x1, int x2, int y, int tipX, int tipY);

}  // namespace presented
