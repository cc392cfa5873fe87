/*
 * Collects changed screen areas in a small array whose rectangles neither overlap nor touch.
 * MarkChanged clips a new one, merges it with its neighbours and stores it; TakeChanges copies the
 * list out and empties it.
 */
#include "platform/screen_changes.h"

#include <algorithm>

#include "platform/framebuffer.h"

namespace framebuffer {

namespace {

Rect changed[MaxChangedRects];
int count = 0;

long Area(const Rect& r) { return static_cast<long>(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1); }

Rect Join(const Rect& a, const Rect& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Overlapping or edge to edge: joining them covers nothing new in between.
bool Touch(const Rect& a, const Rect& b) {
    return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
}

// The last rectangle fills the gap, so order is not kept.
void Remove(int i) { changed[i] = changed[--count]; }

// Swallows every kept rectangle that r touches, until it touches none.
void Absorb(Rect& r) {
    for (int i = 0; i < count;) {
        if (Touch(changed[i], r)) {
            r = Join(changed[i], r);
            Remove(i);
            // The grown r may now touch rectangles already passed over, so the scan starts again.
            i = 0;
        } else {
            ++i;
        }
    }
}

}  // namespace

void MarkChanged(int x1, int y1, int x2, int y2) {
    Rect r{std::max(x1, 0), std::max(y1, 0), std::min(x2, Width - 1), std::min(y2, Height - 1)};
    if (r.x1 > r.x2 || r.y1 > r.y2) return;
    Absorb(r);
    while (count == MaxChangedRects) {
        int best = 0;
        long cost = 0;
        for (int i = 0; i < count; ++i) {
            // The cost is the area newly covered: two 10x10 squares in the same rows with 10
            // columns between them cost 300 - 100 - 100 = 100.
            const long c = Area(Join(changed[i], r)) - Area(changed[i]) - Area(r);
            if (i == 0 || c < cost) {
                best = i;
                cost = c;
            }
        }
        r = Join(changed[best], r);
        Remove(best);
        // The joined rectangle may reach others, and these must go in too to keep the list free of
        // overlaps.
        Absorb(r);
    }
    changed[count++] = r;
}

void MarkAllChanged() {
    count = 0;
    MarkChanged(0, 0, Width - 1, Height - 1);
}

bool HasChanges() { return count > 0; }

int TakeChanges(Rect (&out)[MaxChangedRects]) {
    const int n = count;
    std::copy(changed, changed + n, out);
    count = 0;
    return n;
}

}  // namespace framebuffer
