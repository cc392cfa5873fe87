/*
 * Keeps a bounded set of rectangles that do not touch each other: a new one first swallows those
 * it touches, and while the set is full it is joined with the kept one whose union adds least
 * area.
 */
#include "platform/graphics/rect_set.h"

#include <algorithm>

namespace framebuffer {

namespace {

long Area(const Rect& r) { return static_cast<long>(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1); }

Rect Join(const Rect& a, const Rect& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Overlapping or edge to edge: joining them covers nothing new in between.
bool Touch(const Rect& a, const Rect& b) {
    return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
}

}  // namespace

Rect Intersection(const Rect& a, const Rect& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool IsEmpty(const Rect& r) { return r.x1 > r.x2 || r.y1 > r.y2; }

void RectSet::Absorb(Rect& r) {
    for (int i = 0; i < count_;) {
        if (Touch(rects_[i], r)) {
            r = Join(rects_[i], r);
            Remove(i);
            // The grown r may now touch rectangles already passed, so the scan starts over.
            i = 0;
        } else {
            ++i;
        }
    }
}

void RectSet::Add(Rect r) {
    Absorb(r);
    while (count_ == Capacity) {
        int best = 0;
        long cost = 0;
        for (int i = 0; i < count_; ++i) {
            // Pixels the union covers beyond both: 0,0..1,1 and 4,0..5,1 join to 12 pixels, less 4
            // and 4, cost 4.
            const long c = Area(Join(rects_[i], r)) - Area(rects_[i]) - Area(r);
            if (i == 0 || c < cost) {
                best = i;
                cost = c;
            }
        }
        r = Join(rects_[best], r);
        Remove(best);
        Absorb(r);
    }
    rects_[count_++] = r;
}

}  // namespace framebuffer
