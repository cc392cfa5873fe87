#include "platform/sdl/scale.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/framebuffer.h"

namespace sdl {

namespace {

constexpr long W = framebuffer::Width;
constexpr long H = framebuffer::Height;

long FloorDiv(long p, long q) { return p >= 0 ? p / q : -((-p + q - 1) / q); }
long CeilDiv(long p, long q) { return -FloorDiv(-p, q); }

// Output pixel j (from the viewport's edge) shows screen pixel floor((j + 1/2) size / extent).
long Source(long j, long extent, long size) { return FloorDiv((2 * j + 1) * size, 2 * extent); }
// The first output pixel that shows screen pixel s or a later one.
long FirstShowing(long s, long extent, long size) { return CeilDiv(2 * s * extent - size, 2 * size); }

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
    const long width = o.x2 - o.x1 + 1;
    if (v.w % W == 0 && v.h % H == 0 && v.w / W == v.h / H) {
        // A whole factor: each screen pixel is a k x k block. A screen row is widened once
        // into its first output row, which the next k - 1 rows copy.
        const int k = static_cast<int>(v.w / W);
        if (k == 1 && width == W && pitch == W) {
            // Whole rows of both buffers: one block.
            std::copy(frame + r.y1 * W, frame + (r.y2 + 1) * W, out + static_cast<long>(v.y + r.y1) * pitch);
            return;
        }
        for (int sy = r.y1; sy <= r.y2; ++sy) {
            uint32_t* row = out + static_cast<long>(v.y + sy * k) * pitch + o.x1;
            const uint32_t* src = frame + sy * W + r.x1;
            if (k == 1) {
                std::copy(src, src + width, row);
                continue;
            }
            uint32_t* at = row;
            for (const uint32_t* s = src; s <= frame + sy * W + r.x2; ++s, at += k) std::fill(at, at + k, *s);
            for (int copy = 1; copy < k; ++copy) std::copy(row, row + width, row + static_cast<long>(copy) * pitch);
        }
        return;
    }
    // Any other size: the source column of each output column is found once, and an output
    // row that shows the same screen row as the one above copies it.
    static std::vector<uint16_t> columnMap;
    columnMap.resize(static_cast<std::size_t>(width));
    uint16_t* columns = columnMap.data();
    for (long x = 0; x < width; ++x) columns[x] = static_cast<uint16_t>(Source(o.x1 + x - v.x, v.w, W));
    long shownRow = -1;
    const uint32_t* above = nullptr;
    for (int y = o.y1; y <= o.y2; ++y) {
        const long sy = Source(y - v.y, v.h, H);
        uint32_t* row = out + static_cast<long>(y) * pitch + o.x1;
        if (sy == shownRow) {
            std::copy(above, above + width, row);
        } else {
            const uint32_t* src = frame + sy * W;
            for (long x = 0; x < width; ++x) row[x] = src[columns[x]];
            shownRow = sy;
        }
        above = row;
    }
}

}  // namespace sdl
