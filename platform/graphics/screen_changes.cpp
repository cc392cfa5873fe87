/*
 * Gathers changed rectangles, clipped to the screen, in one shared set that taking empties, while
 * a separate running count survives the taking.
 */
#include "platform/graphics/screen_changes.h"

#include "platform/graphics/framebuffer.h"

namespace framebuffer {

namespace {
RectSet changed;
uint64_t count = 0;
}  // namespace

void MarkChanged(int x1, int y1, int x2, int y2) {
    const Rect r = Intersection({x1, y1, x2, y2}, {0, 0, Width - 1, Height - 1});
    if (IsEmpty(r)) return;
    changed.Add(r);
    ++count;
}

void MarkAllChanged() {
    // The full screen covers every kept rectangle, so dropping them loses nothing.
    changed.Clear();
    changed.Add({0, 0, Width - 1, Height - 1});
    ++count;
}

bool HasChanges() { return !changed.Empty(); }

uint64_t ChangeCount() { return count; }

RectSet TakeChanges() {
    const RectSet taken = changed;
    changed.Clear();
    return taken;
}

}  // namespace framebuffer
