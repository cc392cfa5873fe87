// The arrow drawn over a frame, clipped at every edge.
#include <gtest/gtest.h>

#include <vector>

#include "platform/framebuffer.h"
#include "platform/sdl/cursor.h"

namespace {

constexpr uint32_t Background = 0xFF123456u;
constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;

struct Frame {
    // Exactly one frame's size, so a stray write beyond it shows under the sanitizers.
    std::vector<uint32_t> px = std::vector<uint32_t>(W * H, Background);
    uint32_t at(int x, int y) const { return px[y * W + x]; }
    int Changed() const {
        int n = 0;
        for (uint32_t p : px) n += p != Background;
        return n;
    }
};

TEST(Cursor, ArrowHasABlackOutlineAndWhiteFillWithItsTipAtThePosition) {
    Frame f;
    sdl::DrawArrow(f.px.data(), 200, 100);
    EXPECT_EQ(f.at(200, 100), sdl::ArrowOutline);
    EXPECT_EQ(f.at(200, 101), sdl::ArrowOutline);
    EXPECT_EQ(f.at(201, 102), sdl::ArrowFill);
    EXPECT_EQ(f.at(199, 100), Background);
    EXPECT_EQ(f.at(201, 100), Background);
    EXPECT_EQ(f.at(200 + sdl::ArrowWidth - 1, 100), Background);  // the box beside the tip is clear
    int outline = 0, fill = 0;
    for (uint32_t p : f.px) {
        outline += p == sdl::ArrowOutline;
        fill += p == sdl::ArrowFill;
    }
    EXPECT_GT(outline, 20);
    EXPECT_GT(fill, 20);
    EXPECT_EQ(outline + fill, f.Changed());
    // Nothing outside its box.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool inBox = x >= 200 && x < 200 + sdl::ArrowWidth && y >= 100 && y < 100 + sdl::ArrowHeight;
            if (!inBox) {
                ASSERT_EQ(f.at(x, y), Background) << x << "," << y;
            }
        }
    }
}

TEST(Cursor, ClippedAtTheEdges) {
    Frame whole;
    sdl::DrawArrow(whole.px.data(), 0, 0);

    Frame corner;
    sdl::DrawArrow(corner.px.data(), W - 3, H - 2);
    EXPECT_EQ(corner.at(W - 3, H - 2), sdl::ArrowOutline);
    EXPECT_EQ(corner.at(W - 3, H - 1), sdl::ArrowOutline);
    EXPECT_EQ(corner.at(W - 2, H - 1), whole.at(1, 1));
    EXPECT_EQ(corner.Changed(), 3);

    Frame beyond;
    sdl::DrawArrow(beyond.px.data(), -3, -4);
    for (int y = 0; y + 4 < sdl::ArrowHeight; ++y) {
        for (int x = 0; x + 3 < sdl::ArrowWidth; ++x) {
            ASSERT_EQ(beyond.at(x, y), whole.at(x + 3, y + 4)) << x << "," << y;
        }
    }

    Frame off;
    sdl::DrawArrow(off.px.data(), W, H);
    sdl::DrawArrow(off.px.data(), -sdl::ArrowWidth, -sdl::ArrowHeight);
    EXPECT_EQ(off.Changed(), 0);
}

}  // namespace
