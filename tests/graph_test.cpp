/*
 * Draws through the graphics library onto a headless screen and reads pixels back to pin down
 * which ones each call may touch. Bars, lines, single pixels, both kinds of text and saved images
 * are checked at and beyond the screen edges, mostly by comparing the whole screen or counting one
 * colour, so a stray pixel fails as surely as a missing one. Tests that draw several cases call
 * ResetLibrary between them, because screen, colours and text style are shared state. The last
 * tests cover the error code, which reading clears, and the order of steps that opening a display
 * requires.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/font8x8.h"
#include "platform/graph.h"
#include "platform/graphics/graph_state.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "tests/support/graphics_fixture.h"

namespace {

using graph::Bar;
using graph::Line;

// Two corners, both inclusive. Bar and Line cases may give them in either order, but ExpectOnly
// needs the top-left one first: with x1 > x2 no pixel would count as inside.
struct Rect {
    int x1, y1, x2, y2;
};

// Every pixel inside `r` (clipped to the screen) has `inside`, every other one `outside`.
void ExpectOnly(Rect r, uint8_t inside, uint8_t outside) {
    // Mismatches are counted and reported once, since an expectation per pixel could print 640 *
    // 480 failures.
    int wrong = 0;
    for (int y = 0; y < graph::ScreenHeight; ++y)
        for (int x = 0; x < graph::ScreenWidth; ++x) {
            const bool in = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
            wrong += headless::Pixel(x, y) != (in ? inside : outside);
        }
    EXPECT_EQ(wrong, 0) << "rect " << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2;
}

using GraphTest = GraphicsTest;

TEST_F(GraphTest, BarFillsCornersInclusiveAndClipsToTheScreen) {
    struct Case {
        Rect asked, filled;
    };
    const Case cases[] = {
        {{10, 20, 30, 25}, {10, 20, 30, 25}},
        {{30, 25, 10, 20}, {10, 20, 30, 25}},      // corners in either order
        {{5, 465, 635, 480}, {5, 465, 635, 479}},  // the row below the screen is dropped
        {{-8, -8, 2, 3}, {0, 0, 2, 3}},
        {{630, 470, 700, 900}, {630, 470, 639, 479}},
        {{7, 7, 7, 7}, {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        // ExpectOnly wants colour 0 everywhere outside the bar, so the previous case's bar must be
        // gone first.
        graph::ResetLibrary();
        graph::SetFillPattern(graph::SolidFill, 5);
        Bar(c.asked.x1, c.asked.y1, c.asked.x2, c.asked.y2);
        ExpectOnly(c.filled, 5, 0);
    }
}

TEST_F(GraphTest, BarWithAPatternLeavesClearBitsInTheBackground) {
    // The high bit is the leftmost pixel: 0xF0 sets x % 8 = 0..3 and leaves 4..7 clear.
    const graph::FillPattern stripes = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    graph::SetFillPattern(graph::SolidFill, 9);
    // A bar in colour 9 goes underneath so that clear bits are seen to be painted: x = 4 must turn
    // from 9 to 0, not stay 9.
    Bar(0, 0, 15, 0);
    graph::SetFillPattern(stripes, 12);
    Bar(0, 0, 15, 0);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(At(x, 0), (x % 8) < 4 ? 12 : 0) << x;
}

TEST_F(GraphTest, LinesIncludeBothEndsAndOnlyTheirPixels) {
    struct Case {
        Rect line;
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {{3, 4, 6, 4}, {{3, 4}, {4, 4}, {5, 4}, {6, 4}}},
        {{6, 4, 3, 4}, {{3, 4}, {4, 4}, {5, 4}, {6, 4}}},
        {{2, 1, 2, 3}, {{2, 1}, {2, 2}, {2, 3}}},
        {{0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{9, 9, 9, 9}, {{9, 9}}},
        {{-3, 2, 1, 2}, {{0, 2}, {1, 2}}},  // clipped at the left edge
        {{637, 479, 642, 479}, {{637, 479}, {638, 479}, {639, 479}}},
        {{-5, -5, -1, -1}, {}},  // wholly off the screen
    };
    for (const Case& c : cases) {
        graph::ResetLibrary();
        graph::SetColor(14);
        Line(c.line.x1, c.line.y1, c.line.x2, c.line.y2);
        // The listed pixels are distinct, so a matching count plus a hit on each one proves that
        // nothing else was drawn.
        EXPECT_EQ(Count(14), static_cast<int>(c.pixels.size())) << c.line.x1 << "," << c.line.y1;
        for (auto [x, y] : c.pixels) EXPECT_EQ(At(x, y), 14) << x << "," << y;
    }
}

TEST_F(GraphTest, PutPixelWritesOnlyOnTheScreen) {
    graph::PutPixel(639, 479, 7);
    // An unchecked offset of y * 640 + x would put this pixel at (0, 11), which is why the test
    // counts the colour over the whole screen.
    graph::PutPixel(640, 10, 7);
    graph::PutPixel(10, 480, 7);
    graph::PutPixel(-1, 0, 7);
    EXPECT_EQ(At(639, 479), 7);
    EXPECT_EQ(Count(7), 1);
}

TEST_F(GraphTest, BitmapTextIsPlacedByItsTopLeftAndDrawsOnlyGlyphPixels) {
    // A background other than 0 shows whether the text paints the gaps in its cells: they must
    // stay 3.
    graph::SetFillPattern(graph::SolidFill, 3);
    Bar(0, 0, 639, 479);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
    graph::SetColor(14);
    graph::OutTextXY(100, 50, "A_");
    const auto& font = graph::Font8x8();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c) {
            // Columns 0..7 belong to 'A' and 8..15 to '_'. For c = 9 the mask is 0x80 >> 1 = 0x40,
            // the second column of '_'.
            const uint8_t bits = font[c < 8 ? 'A' : '_'][r];
            EXPECT_EQ(At(100 + c, 50 + r), (bits & (0x80 >> (c % 8))) ? 14 : 3) << c << "," << r;
        }
    EXPECT_EQ(At(99, 50), 3);
    EXPECT_EQ(At(116, 57), 3);
}

TEST_F(GraphTest, BitmapCharacterThatDoesNotFitWhollyIsLeftOut) {
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
    graph::SetColor(15);
    // 0xDB is the solid block, so each character drawn whole adds exactly 8 * 8 = 64 pixels to the
    // count.
    const std::string blocks = "\xDB\xDB";
    graph::OutTextXY(624, 100, blocks);  // 624..631 and 632..639: both fit
    EXPECT_EQ(Count(15), 128);
    // The text style is not set again after this, so the later counts also rely on the reset
    // leaving the 8x8 font at size 1.
    graph::ResetLibrary();
    graph::SetColor(15);
    graph::OutTextXY(629, 100, blocks);  // the second would need 637..644
    EXPECT_EQ(Count(15), 64);
    graph::ResetLibrary();
    graph::SetColor(15);
    graph::OutTextXY(10, 473, blocks);  // rows 473..480 cross the bottom edge
    // Leaving out a character still moves the position on by 8: the second block lands on columns
    // 7..14 and supplies all 64 pixels.
    graph::OutTextXY(-1, 10, blocks);   // the first starts left of the screen
    EXPECT_EQ(Count(15), 64);
    EXPECT_EQ(At(7, 10), 15);
}

TEST_F(GraphTest, BitmapTextSizeTwoDoublesTheCell) {
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 2);
    graph::SetColor(15);
    graph::OutTextXY(0, 0, "\xDB");
    ExpectOnly({0, 0, 15, 15}, 15, 0);
    EXPECT_EQ(graph::TextWidth("ab"), 32);
}

TEST_F(GraphTest, StrokedTextDrawsInTheCurrentColourInsideItsBox) {
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
    graph::SetColor(13);
    graph::OutTextXY(200, 100, "SAVE AS");
    const int w = graph::TextWidth("SAVE AS"), h = graph::TextHeight("SAVE AS");
    int inside = 0;
    for (int y = 0; y < graph::ScreenHeight; ++y)
        for (int x = 0; x < graph::ScreenWidth; ++x) {
            if (At(x, y) == 0) continue;
            EXPECT_EQ(At(x, y), 13);
            const bool in = x >= 200 && x < 200 + w && y >= 100 && y < 100 + h;
            EXPECT_TRUE(in) << x << "," << y;
            inside += in;
        }
    // Without a minimum, text that drew nothing would pass the loop above.
    EXPECT_GT(inside, 20);
}

TEST_F(GraphTest, ImagesCopyBackEveryPixelAnywhere) {
    // Neighbours differ by 7 across and 1 down, modulo 16, so an image copied back one pixel off
    // does not match.
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 45; ++x) graph::PutPixel(x, y, static_cast<uint8_t>((x * 7 + y) % 16));
    const uint16_t size = graph::ImageSize(30, 10, 44, 19);
    // Four bytes of header and one byte a pixel: 154 for this 15 by 10 area.
    EXPECT_EQ(size, 4 + 15 * 10);
    std::vector<uint8_t> image(size);
    graph::GetImage(30, 10, 44, 19, image.data());
    // The expected colours come from the screen, not from the image buffer, so the comparison does
    // not depend on the buffer's layout.
    const std::vector<uint8_t> before = [] {
        std::vector<uint8_t> v;
        for (int y = 10; y < 20; ++y)
            for (int x = 30; x < 45; ++x) v.push_back(headless::Pixel(x, y));
        return v;
    }();
    // Painting over the source makes the first PutImage prove itself; otherwise the old pixels
    // would still be there to match.
    graph::SetFillPattern(graph::SolidFill, 1);
    Bar(0, 0, 639, 479);
    graph::PutImage(30, 10, image.data(), 0);
    graph::PutImage(300, 200, image.data(), 0);
    graph::PutImage(630, 475, image.data(), 0);  // clipped at the corner
    int i = 0;
    // The index advances for clipped pixels too, which keeps it in step with the source. At (630,
    // 475) only 10 columns and 5 rows are visible.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x, ++i) {
            EXPECT_EQ(At(30 + x, 10 + y), before[i]);
            EXPECT_EQ(At(300 + x, 200 + y), before[i]);
            if (630 + x < 640 && 475 + y < 480) {
                EXPECT_EQ(At(630 + x, 475 + y), before[i]);
            }
        }
    EXPECT_EQ(At(29, 10), 1);
    EXPECT_EQ(At(45, 19), 1);
}

TEST_F(GraphTest, ImageSizeRefusesWhatA16BitWordCannotHold) {
    // This comes to 10,731 bytes and fits. The full screen needs 307,204, above 65,535, so the
    // size is 0 and an error is left to read.
    EXPECT_EQ(graph::ImageSize(5, 16, 635, 32), 4 + 631 * 17);
    EXPECT_EQ(graph::ImageSize(0, 0, 639, 479), 0);
    EXPECT_NE(graph::GraphResult(), graph::grOk);
}

TEST_F(GraphTest, GraphResultReportsOnceAndEveryCodeHasItsOwnMessage) {
    graph::SetTextStyle(7, graph::HorizDir, 0);
    EXPECT_EQ(graph::GraphResult(), graph::grInvalidFontNum);
    // The first read cleared the code, so a caller that needs it twice must keep a copy.
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
    EXPECT_EQ(graph::GetTextSettings().font, graph::DefaultFont);
    const int16_t codes[] = {graph::grOk,           graph::grNoInitGraph,   graph::grNotDetected,
                             graph::grFileNotFound, graph::grInvalidDriver, graph::grNoLoadMem,
                             graph::grInvalidMode,  graph::grInvalidFont,   graph::grInvalidFontNum};
    for (int16_t a : codes)
        for (int16_t b : codes)
            if (a != b) {
                EXPECT_NE(graph::GraphErrorMsg(a), graph::GraphErrorMsg(b));
            }
}

// The steps build on each other: no driver registered, a forged driver refused, a real driver
// without a display, then success. Reading GraphResult after each step keeps one failure from
// showing up in the next check.
TEST(GraphStartTest, InitGraphAsksForARegisteredDriverAndADisplay) {
    headless::Reset();
    platform::StartMachine();
    int16_t driver = graph::VGA, mode = graph::VGAHi;
    graph::InitGraph(driver, mode, " ");
    EXPECT_EQ(graph::GraphResult(), graph::grFileNotFound);

    const graph::DriverImage forged{0, "forged"};
    EXPECT_LT(graph::RegisterBGIdriver(forged), 0);
    EXPECT_EQ(graph::GraphResult(), graph::grInvalidDriver);

    headless::SetNoDisplay(true);
    ASSERT_GE(graph::RegisterBGIdriver(graph::EgaVgaDriver()), 0);
    graph::InitGraph(driver, mode, " ");
    EXPECT_EQ(graph::GraphResult(), graph::grNotDetected);
    EXPECT_FALSE(headless::DisplayOpen());

    EXPECT_EQ(driver, graph::grNotDetected);  // the driver variable reports the failure
    headless::SetNoDisplay(false);
    // The failed call overwrote this variable with an error code, so it must name a driver again
    // before the retry.
    driver = graph::VGA;
    graph::InitGraph(driver, mode, " ");
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
    EXPECT_TRUE(headless::DisplayOpen());
    EXPECT_EQ(graph::GetTextSettings().size, 1);
    graph::CloseGraph();
    EXPECT_FALSE(headless::DisplayOpen());
}

}  // namespace
