#include <algorithm>
#include <cmath>

#include "platform/backend_rules.h"
#include "platform/graphics/framebuffer.h"

namespace backend_rules {

namespace {
constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;
}  // namespace

int WholeScale(int areaW, int areaH) { return std::max(1, std::min(areaW / W, areaH / H)); }

ScreenPlace FitScreen(int outputW, int outputH) {
    if (outputW <= 0 || outputH <= 0) return {0, 0, 0, 0};
    int w, h;
    if (outputW >= W && outputH >= H) {
        const int k = std::min(outputW / W, outputH / H);
        w = W * k;
        h = H * k;
    } else {
        const double s = std::min(static_cast<double>(outputW) / W, static_cast<double>(outputH) / H);
        w = std::clamp(static_cast<int>(std::lround(W * s)), 1, outputW);
        h = std::clamp(static_cast<int>(std::lround(H * s)), 1, outputH);
    }
    return {(outputW - w) / 2, (outputH - h) / 2, w, h};
}

}  // namespace backend_rules
