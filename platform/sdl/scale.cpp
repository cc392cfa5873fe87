#include "platform/sdl/scale.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/sdl/scale_rows.h"

namespace sdl {

namespace {

constexpr long W = framebuffer::Width;
constexpr long H = framebuffer::Height;

long FloorDiv(long p, long q) { return p >= 0 ? p / q : -((-p + q - 1) / q); }
long CeilDiv(long p, long q) { return -FloorDiv(-p, q); }

// The first output pixel that shows screen pixel s or a later one.
long FirstShowing(long s, long extent, long size) { return CeilDiv(2 * s * extent - size, 2 * size); }

// Output pixel j (from the viewport's edge) shows screen pixel floor((j + 1/2) size / extent).
// This walks j = first, first + 1, ... (first >= 0) with one division at the start.
class SourceWalk {
public:
    SourceWalk(long first, long extent, long size)
        : divisor_(2 * extent),
          whole_(2 * size / divisor_),
          part_(2 * size % divisor_),
          source_((2 * first + 1) * size / divisor_),
          remainder_((2 * first + 1) * size % divisor_) {}
    long Source() const { return source_; }
    void Next() {
        source_ += whole_;
        remainder_ += part_;
        if (remainder_ >= divisor_) {
            remainder_ -= divisor_;
            ++source_;
        }
    }

private:
    long divisor_, whole_, part_;
    long source_, remainder_;
};

// Each screen pixel a k x k block: a screen row is widened once into its first output row,
// which the next k - 1 rows copy.
void ScaleByWholeFactor(const uint32_t* frame, const framebuffer::Rect& r, const Viewport& v, int k, uint32_t* out,
                        int pitch) {
    const long count = r.x2 - r.x1 + 1;
    if (k == 1 && count == W && pitch == W) {
        // Whole rows of both buffers: one block.
        std::copy(frame + r.y1 * W, frame + (r.y2 + 1) * W, out + static_cast<long>(v.y + r.y1) * pitch);
        return;
    }
    const long width = count * k;
    for (int sy = r.y1; sy <= r.y2; ++sy) {
        uint32_t* row = out + static_cast<long>(v.y + sy * k) * pitch + v.x + r.x1 * k;
        WidenRow(frame + sy * W + r.x1, count, k, row);
        for (int copy = 1; copy < k; ++copy) std::copy(row, row + width, row + static_cast<long>(copy) * pitch);
    }
}

// Any other size: the source column of each output column is found once, and an output
// row that shows the same screen row as the one above copies it.
void ScaleToAnySize(const uint32_t* frame, const framebuffer::Rect& o, const Viewport& v, uint32_t* out, int pitch) {
    const long width = o.x2 - o.x1 + 1;
    static std::vector<uint16_t> columns;
    static ColumnPicker picker;
    columns.resize(static_cast<std::size_t>(width));
    SourceWalk column(o.x1 - v.x, v.w, W);
    for (uint16_t& c : columns) {
        c = static_cast<uint16_t>(column.Source());
        column.Next();
    }
    picker.Prepare(columns.data(), width, frame);
    long shownRow = -1;
    const uint32_t* above = nullptr;
    SourceWalk screenRow(o.y1 - v.y, v.h, H);
    for (int y = o.y1; y <= o.y2; ++y, screenRow.Next()) {
        uint32_t* row = out + static_cast<long>(y) * pitch + o.x1;
        if (screenRow.Source() == shownRow) {
            std::copy(above, above + width, row);
        } else {
            shownRow = screenRow.Source();
            picker.PickRow(frame + shownRow * W, row);
        }
        above = row;
    }
}

}  // namespace

framebuffer::Rect ScaledRect(const framebuffer::Rect& r, const Viewport& v) {
    if (v.w <= 0 || v.h <= 0) return {0, 0, -1, -1};
    const long x1 = std::max(0L, FirstShowing(r.x1, v.w, W));
    const long x2 = std::min<long>(v.w - 1, FirstShowing(r.x2 + 1, v.w, W) - 1);
    const long y1 = std::max(0L, FirstShowing(r.y1, v.h, H));
    const long y2 = std::min<long>(v.h - 1, FirstShowing(r.y2 + 1, v.h, H) - 1);
    return {static_cast<int>(v.x + x1), static_cast<int>(v.y + y1), static_cast<int>(v.x + x2),
            static_cast<int>(v.y + y2)};
}

void ScaleRect(const uint32_t* frame, const framebuffer::Rect& r, const Viewport& v, uint32_t* out, int pitch) {
    const framebuffer::Rect o = ScaledRect(r, v);
    if (framebuffer::IsEmpty(o)) return;
    if (v.w % W == 0 && v.h % H == 0 && v.w / W == v.h / H)
        ScaleByWholeFactor(frame, r, v, static_cast<int>(v.w / W), out, pitch);
    else
        ScaleToAnySize(frame, o, v, out, pitch);
}

}  // namespace sdl
