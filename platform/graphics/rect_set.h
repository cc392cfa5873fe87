// A few rectangles of the screen that together cover a changed area, kept apart where
// they are apart, so that a present sends little more than what changed.
#pragma once

namespace framebuffer {

// Columns x1..x2 and rows y1..y2, inclusive.
struct Rect {
    int x1, y1, x2, y2;
    bool operator==(const Rect&) const = default;
};

class RectSet {
public:
    // Beyond this many separate rectangles, the two that cost least to join are joined:
    // the set may then cover some unchanged pixels, but never misses one.
    static constexpr int Capacity = 16;

    // r must not be empty. Rectangles that touch it are joined with it, so none of the
    // kept ones overlap.
    void Add(Rect r);
    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    int Size() const { return count_; }
    const Rect* begin() const { return rects_; }
    const Rect* end() const { return rects_ + count_; }

private:
    void Absorb(Rect& r);
    void Remove(int i) { rects_[i] = rects_[--count_]; }

    Rect rects_[Capacity];
    int count_ = 0;
};

// Where two rectangles overlap; empty (x1 > x2 or y1 > y2) when they do not.
Rect Intersection(const Rect& a, const Rect& b);
bool IsEmpty(const Rect& r);

}  // namespace framebuffer
