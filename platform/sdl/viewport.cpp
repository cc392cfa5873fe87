/*
 * Maps a window position to output pixels, then takes off the screen's offset and scales to
 * framebuffer pixels; one query clamps the result, the other tests it unclamped.
 */
#include "platform/sdl/viewport.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/framebuffer.h"

namespace sdl {

namespace {
constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;
}  // namespace

Geometry MakeGeometry(int windowW, int windowH, int outputW, int outputH) {
    return {windowW, windowH, outputW, outputH, backend_rules::FitScreen(outputW, outputH)};
}

namespace {

struct Place {
    double x, y;
};

// Where the centre of a window position falls, in screen pixels (unclamped).
Place ScreenPlace(const Geometry& g, int windowX, int windowY) {
    // The half takes the pixel's centre: with window, output and screen all 1280 wide, x = 5 gives
    // 5.5 * 640 / 1280 = 2.75, so column 2.
    const double ox = (windowX + 0.5) * g.outputW / g.windowW;
    const double oy = (windowY + 0.5) * g.outputH / g.windowH;
    return {(ox - g.screen.x) * W / g.screen.w, (oy - g.screen.y) * H / g.screen.h};
}

// Both callers ask this first, since ScreenPlace divides by these four sizes.
bool HasArea(const Geometry& g) { return g.windowW > 0 && g.windowH > 0 && g.screen.w > 0 && g.screen.h > 0; }

}  // namespace

ScreenPoint WindowToScreen(const Geometry& g, int windowX, int windowY) {
    if (!HasArea(g)) return {0, 0};
    const Place p = ScreenPlace(g, windowX, windowY);
    return {static_cast<int>(std::clamp(std::floor(p.x), 0.0, W - 1.0)),
            static_cast<int>(std::clamp(std::floor(p.y), 0.0, H - 1.0))};
}

bool OnScreen(const Geometry& g, int windowX, int windowY) {
    if (!HasArea(g)) return false;
    const Place p = ScreenPlace(g, windowX, windowY);
    // Tested before any rounding, so -0.3 counts as off the screen.
    return p.x >= 0 && p.x < W && p.y >= 0 && p.y < H;
}

}  // namespace sdl
