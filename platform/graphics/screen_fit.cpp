/*
 * Works out where and how large the 640x480 screen appears in a given area. Whole-number
 * enlargements are preferred and the result is centred; FitScreen scales by a fraction only when
 * the area is too small for one, while FitPage also does so when the whole factor would cover too
 * little.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/backend_rules.h"
#include "platform/graphics/framebuffer.h"

namespace backend_rules {

namespace {
constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;

// Rounds down, as the page's placement does for a room smaller than what it shows.
int HalfDown(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

ScreenPlace Centred(int outerW, int outerH, int w, int h) { return {HalfDown(outerW - w), HalfDown(outerH - h), w, h}; }
}  // namespace

int WholeFactor(int areaW, int areaH) { return std::max(0, std::min(areaW / W, areaH / H)); }

int WholeScale(int areaW, int areaH) { return std::max(1, WholeFactor(areaW, areaH)); }

// An output of 1920x1080 allows factor 2, giving 1280x960 at (320, 60); 320x300 scales by 0.5 to
// 320x240 at (0, 30).
ScreenPlace FitScreen(int outputW, int outputH) {
    if (outputW <= 0 || outputH <= 0) return {0, 0, 0, 0};
    const int k = WholeFactor(outputW, outputH);
    if (k >= 1) return Centred(outputW, outputH, W * k, H * k);
    const double s = std::min(static_cast<double>(outputW) / W, static_cast<double>(outputH) / H);
    return Centred(outputW, outputH, std::clamp(static_cast<int>(std::lround(W * s)), 1, outputW),
                   std::clamp(static_cast<int>(std::lround(H * s)), 1, outputH));
}

PagePlace FitPage(int roomW, int roomH) {
    int areaW = std::min(roomW, roomH * 4 / 3);
    // A width divisible by 4 makes the 4:3 height exact; the floor of 4 keeps both sides above
    // zero.
    areaW = std::max(4, areaW - areaW % 4);
    const int areaH = areaW * 3 / 4;
    const int whole = WholeFactor(areaW, areaH);
    const int64_t covered = int64_t{W} * whole * H * whole;
    const bool sharp = whole < 1 || 100 * covered < int64_t{WholeFactorSharePercent} * areaW * areaH;
    if (sharp) return {Centred(roomW, roomH, areaW, areaH), (areaW + W - 1) / W, true};
    return {Centred(roomW, roomH, W * whole, H * whole), whole, false};
}

}  // namespace backend_rules
