/*
 * Builds the shown frame from the screen array and the cursor, whole or by region. An update
 * renders each row of a region into a scratch line, compares it with the frame, and copies only
 * the stretch between the first and last differing pixels.
 */
#include "platform/graphics/frame.h"

#include <algorithm>
#include <array>

#include "platform/graphics/cursor.h"

namespace presented {

namespace {

constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;

void AddArrowBox(framebuffer::RectSet& regions, const CursorSpot& cursor) {
    if (!cursor.visible) return;
    const framebuffer::Rect box = framebuffer::Intersection(
        {cursor.x, cursor.y, cursor.x + ArrowWidth - 1, cursor.y + ArrowHeight - 1}, {0, 0, W - 1, H - 1});
    if (!framebuffer::IsEmpty(box)) regions.Add(box);
}

}  // namespace

void ComposeFrame(const framebuffer::Pixels& screen, const CursorSpot& cursor, uint32_t* frame) {
    framebuffer::ToArgb(screen, frame);
    if (cursor.visible) DrawArrow(frame, cursor.x, cursor.y);
}

framebuffer::RectSet UpdateFrame(const framebuffer::Pixels& screen, const framebuffer::RectSet& changes,
                                 const CursorSpot& before, const CursorSpot& now, uint32_t* frame) {
    framebuffer::RectSet regions = changes;
    if (before != now) {
        // The old place brings back the screen under the arrow, the new one draws it.
        AddArrowBox(regions, before);
        AddArrowBox(regions, now);
    }
    framebuffer::RectSet changed;
    std::array<uint32_t, W> line{};
    for (const framebuffer::Rect& r : regions) {
        // Starts inverted, so the first differing row sets the bounds and an unchanged region adds
        // nothing.
        framebuffer::Rect seen{W, H, -1, -1};
        const int width = r.x2 - r.x1 + 1;
        for (int y = r.y1; y <= r.y2; ++y) {
            const uint8_t* pixels = screen.data() + y * W + r.x1;
            framebuffer::RowToArgb(pixels, width, line.data());
            // The arrow goes in before the comparison, so a screen change hidden under it does not
            // count.
            if (now.visible) DrawArrowRow(line.data(), r.x1, r.x2, y, now.x, now.y);
            uint32_t* shown = frame + y * W + r.x1;
            int first = 0;
            while (first < width && shown[first] == line[first]) ++first;
            if (first == width) continue;
            // The backward scan needs no lower bound, because it stops at first, which differs.
            int last = width - 1;
            while (shown[last] == line[last]) --last;
            std::copy(line.begin() + first, line.begin() + last + 1, shown + first);
            seen = {std::min(seen.x1, r.x1 + first), std::min(seen.y1, y), std::max(seen.x2, r.x1 + last), y};
        }
        if (!framebuffer::IsEmpty(seen)) changed.Add(seen);
    }
    return changed;
}

}  // namespace presented
