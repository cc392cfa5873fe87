// The arrow drawn over a frame, clipped at every edge.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/cursor.h"
#include "platform/graphics/framebuffer.h"

namespace {

// Has to differ from both arrow colours, or Changed would miss pixels that were drawn.
constexpr uint32_t Background = 0xFF123456u;
constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;

struct Frame {
    // Exactly one frame's size, so a stray write beyond it shows under the sanitizers.
    std::vector<uint32_t> px = std::vector<uint32_t>(W * H, Background);
    // Rows lie one after another without padding, W pixels each.
    uint32_t at(int x, int y) const { return px[y * W + x]; }
    int Changed() const {
        int n = 0;
        for (uint32_t p : px) n += p != Background;
        return n;
    }
};

TEST(Cursor, ArrowHasABlackOutlineAndWhiteFillWithItsTipAtThePosition) {
    Frame f;
    presented::DrawArrow(f.px.data(), 200, 100);
    EXPECT_EQ(f.at(200, 100), presented::ArrowOutline);
    EXPECT_EQ(f.at(200, 101), presented::ArrowOutline);
    EXPECT_EQ(f.at(201, 102), presented::ArrowFill);
    EXPECT_EQ(f.at(199, 100), Background);
    EXPECT_EQ(f.at(201, 100), Background);
    EXPECT_EQ(f.at(200 + presented::ArrowWidth - 1, 100), Background);  // the box beside the tip is clear
    int outline = 0, fill = 0;
    for (uint32_t p : f.px) {
        outline += p == presented::ArrowOutline;
        fill += p == presented::ArrowFill;
    }
    // Loose lower bounds: they show that both colours are really used without fixing the arrow's
    // exact shape.
    EXPECT_GT(outline, 20);
    EXPECT_GT(fill, 20);
    // Equal sums mean that no third colour was drawn, such as a blend with the background.
    EXPECT_EQ(outline + fill, f.Changed());
    // Nothing outside its box.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool inBox =
                x >= 200 && x < 200 + presented::ArrowWidth && y >= 100 && y < 100 + presented::ArrowHeight;
            if (!inBox) {
                ASSERT_EQ(f.at(x, y), Background) << x << "," << y;
            }
        }
    }
}

TEST(Cursor, ClippedAtTheEdges) {
    // Drawn at the origin, where nothing is cut off, as the reference for the clipped arrows
    // below.
    Frame whole;
    presented::DrawArrow(whole.px.data(), 0, 0);

    Frame corner;
    presented::DrawArrow(corner.px.data(), W - 3, H - 2);
    EXPECT_EQ(corner.at(W - 3, H - 2), presented::ArrowOutline);
    EXPECT_EQ(corner.at(W - 3, H - 1), presented::ArrowOutline);
    EXPECT_EQ(corner.at(W - 2, H - 1), whole.at(1, 1));
    // Three columns and two rows fit here. The arrow has one pixel in its first row and two in its
    // second, so three remain.
    EXPECT_EQ(corner.Changed(), 3);

    Frame beyond;
    presented::DrawArrow(beyond.px.data(), -3, -4);
    // At (-3, -4) the first three columns and four rows are cut off, so frame pixel (0, 0) shows
    // arrow pixel (3, 4).
    for (int y = 0; y + 4 < presented::ArrowHeight; ++y) {
        for (int x = 0; x + 3 < presented::ArrowWidth; ++x) {
            ASSERT_EQ(beyond.at(x, y), whole.at(x + 3, y + 4)) << x << "," << y;
        }
    }

    Frame off;
    presented::DrawArrow(off.px.data(), W, H);
    // Placed here, the arrow's last column and row fall on -1, just off the screen, as W and H are
    // just past the other end.
    presented::DrawArrow(off.px.data(), -presented::ArrowWidth, -presented::ArrowHeight);
    EXPECT_EQ(off.Changed(), 0);
}

}  // namespace
