// Where the screen array changed since a backend last looked: every drawing operation
// marks the rectangle it touched, so a present can convert and send just those.
#pragma once

namespace framebuffer {

// Columns x1..x2 and rows y1..y2, inclusive.
struct Rect {
    int x1, y1, x2, y2;
    bool operator==(const Rect&) const = default;
};

// At most this many separate rectangles are kept; beyond that the two that cost least
// to join are joined, so a rectangle may cover some unchanged pixels, never miss one.
constexpr int MaxChangedRects = 16;

// Clipped to the screen; an empty (x1 > x2 or y1 > y2) or off-screen rectangle marks
// nothing.
void MarkChanged(int x1, int y1, int x2, int y2);
void MarkAllChanged();

bool HasChanges();
// The rectangles marked since the last call (none overlapping), and forgets them.
// Returns how many were written to out.
int TakeChanges(Rect (&out)[MaxChangedRects]);

}  // namespace framebuffer
