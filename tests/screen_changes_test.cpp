// Every drawing operation marks what it touched: over random sequences of operations, no
// pixel changes outside the rectangles marked.
#include "platform/graphics/screen_changes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/graph.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/rect_cover.h"

namespace {

using ScreenChanges = GraphicsTest;

using testsupport::Covered;

// Each step compares the screen before and after one operation. Marking more than was changed is
// allowed; leaving out a changed pixel is not.
TEST_F(ScreenChanges, NoPixelChangesOutsideTheMarkedRectangles) {
    // The fixed seed repeats the same sequence on each run, so the step number in a failure leads
    // back to the same operation.
    std::mt19937 random(2024);
    // Reaches 40 beyond both ends, for example -40 to 680 for 640, so that shapes are also clipped
    // or lie wholly off the screen.
    auto coord = [&](int extent) { return std::uniform_int_distribution<int>(-40, extent + 40)(random); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Room for 64 by 64 pixels; the images taken below are at most 40 by 40.
    std::vector<uint8_t> image(graph::ImageSize(0, 0, 63, 63));
    const char* const texts[] = {"A", "Tonquill", "\xdb\xb0_", "SAVE AS"};
    for (int step = 0; step < 3000; ++step) {
        // Throws away earlier marks, including those of the fixture's own set-up, so the set taken
        // after drawing belongs to this step alone.
        framebuffer::TakeChanges();
        // Must be a copy: a reference would follow the drawing and no pixel would ever seem
        // changed.
        const framebuffer::Pixels before = framebuffer::Screen();
        graph::SetColor(static_cast<uint8_t>(pick(16)));
        graph::SetFillPattern(graph::SolidFill, static_cast<uint8_t>(pick(16)));
        const int op = pick(6);
        switch (op) {
            case 0: graph::Bar(coord(640), coord(480), coord(640), coord(480)); break;
            case 1: graph::Line(coord(640), coord(480), coord(640), coord(480)); break;
            case 2: graph::PutPixel(coord(640), coord(480), static_cast<uint8_t>(pick(16))); break;
            case 3: {
                const int16_t fonts[][2] = {
                    {graph::DefaultFont, 0}, {graph::DefaultFont, 2}, {graph::SmallFont, 0}, {graph::SmallFont, 2}};
                const auto& [font, size] = fonts[pick(4)];
                graph::SetTextStyle(font, graph::HorizDir, size);
                graph::OutTextXY(coord(640), coord(480), texts[pick(4)]);
                break;
            }
            case 4: {
                // The source stays on the screen, at most 599 + 39 = 638 across and 439 + 39 = 478
                // down. Only the place where the image is put may lie over an edge.
                const int x = pick(600), y = pick(440), w = pick(40), h = pick(40);
                graph::GetImage(x, y, x + w, y + h, image.data());
                graph::PutImage(coord(640), coord(480), image.data(), 0);
                break;
            }
            default: {
                // Several operations before one look, as between two presents.
                for (int k = 0; k < 5; ++k) graph::Bar(coord(640), coord(480), coord(640), coord(480));
                break;
            }
        }
        const framebuffer::RectSet marked = framebuffer::TakeChanges();
        const framebuffer::Pixels& after = framebuffer::Screen();
        for (int y = 0; y < framebuffer::Height; ++y) {
            for (int x = 0; x < framebuffer::Width; ++x) {
                // A pixel redrawn in its old colour counts as unchanged and needs no mark.
                if (before[y * framebuffer::Width + x] == after[y * framebuffer::Width + x]) continue;
                ASSERT_TRUE(Covered(marked, x, y)) << "step " << step << ", operation " << op << ": (" << x << ", " << y
                                                   << ") changed outside what was marked";
            }
        }
        // Corners are inclusive, so a single pixel has x1 equal to x2, and the largest x2 is Width
        // - 1. Marks must be clipped to the screen even when the shape was not.
        for (const framebuffer::Rect& r : marked) {
            ASSERT_LE(r.x1, r.x2);
            ASSERT_LE(r.y1, r.y2);
            ASSERT_GE(r.x1, 0);
            ASSERT_GE(r.y1, 0);
            ASSERT_LT(r.x2, framebuffer::Width);
            ASSERT_LT(r.y2, framebuffer::Height);
        }
    }
}

TEST(RectSet, KeepsApartRectanglesApartAndJoinsTouchingOnes) {
    framebuffer::RectSet set;
    set.Add({0, 0, 9, 9});
    set.Add({100, 100, 109, 109});
    EXPECT_EQ(set.Size(), 2);
    // Columns 9 and 10 are neighbours, so the two become one rectangle from 0 to 19 and the count
    // stays at 2.
    set.Add({10, 0, 19, 9});  // edge to edge with the first
    ASSERT_EQ(set.Size(), 2);
    EXPECT_TRUE(std::find(set.begin(), set.end(), framebuffer::Rect{0, 0, 19, 9}) != set.end());
    // Far more pieces than it keeps: every one still covered.
    for (int i = 0; i < 100; ++i) set.Add({6 * i, 300, 6 * i + 2, 302});
    // The pieces are three pixels wide with three free between them, so none touch. Once the set
    // is full it has to join some across the gaps, covering more than was added but losing
    // nothing.
    EXPECT_LE(set.Size(), framebuffer::RectSet::Capacity);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(Covered(set, 6 * i + 1, 301)) << i;
}

}  // namespace
