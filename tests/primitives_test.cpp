/*
 * Draws bevels, boxes, labels, panels and frames on the fixture's screen, then reads single pixels
 * back and counts colours to pin down exact geometry. Sizes are offsets to the last pixel, so x =
 * 10 with width 30 ends on column 40. Many tests also check the colour, font or fill left selected
 * afterwards, since later drawing inherits it. The last test runs the whole program instead, to
 * see how it ends when memory is short.
 */
#include <gtest/gtest.h>

#include "platform/graph.h"
#include "platform/graphics/graph_state.h"
#include "platform/headless/headless.h"
#include "screen/primitives.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/session.h"

namespace {

using PrimitivesTest = GraphicsTest;

// Bar takes inclusive corners, so 639 and 479 cover all 640 by 480 pixels.
void FillScreen(uint8_t colour) {
    graph::SetFillPattern(SolidPattern, colour);
    graph::Bar(0, 0, 639, 479);
}

TEST_F(PrimitivesTest, BevelCornersTakeTheSecondColourExceptTheTopLeft) {
    struct Case {
        bool raised;
        uint8_t first, second;
    };
    for (const Case& c : {Case{true, 15, 0}, Case{false, 0, 15}}) {
        FillScreen(7);
        DrawBevel(10, 20, 30, 40, c.raised);
        EXPECT_EQ(At(10, 20), c.first) << c.raised;
        EXPECT_EQ(At(25, 20), c.first);   // top
        EXPECT_EQ(At(10, 45), c.first);   // left
        // Both edges meet here and at the bottom left; the second colour wins, which fits its
        // still being selected at the end.
        EXPECT_EQ(At(40, 20), c.second);  // top right corner
        EXPECT_EQ(At(10, 60), c.second);  // bottom left corner
        EXPECT_EQ(At(25, 60), c.second);  // bottom
        EXPECT_EQ(At(40, 45), c.second);  // right
        EXPECT_EQ(At(25, 45), 7);         // inside untouched
        EXPECT_EQ(At(41, 45), 7);
        EXPECT_EQ(graph::GetColor(), c.second);
    }
}

TEST_F(PrimitivesTest, FieldBoxKeepsAOnePixelGreyMarginAroundItsSunkenBevel) {
    FillScreen(1);
    // A font and size unlike those checked below, so the box must select its own.
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
    DrawFieldBox(160, 72, 400, 14, "");
    for (int x = 160; x <= 560; ++x) {
        EXPECT_EQ(At(x, 72), 7) << x;  // margin rows
        // The bottom margin is row 72 + 14 + 1 = 87, one past the height, while the right margin
        // is column 160 + 400 = 560 itself.
        EXPECT_EQ(At(x, 87), 7) << x;
    }
    for (int y = 72; y <= 87; ++y) {
        EXPECT_EQ(At(160, y), 7) << y;
        EXPECT_EQ(At(560, y), 7) << y;
    }
    EXPECT_EQ(At(161, 73), 0);  // sunken: black top-left
    EXPECT_EQ(At(300, 73), 0);
    EXPECT_EQ(At(161, 80), 0);
    EXPECT_EQ(At(300, 86), 15);  // white bottom and right
    EXPECT_EQ(At(559, 80), 15);
    EXPECT_EQ(At(559, 73), 15);
    EXPECT_EQ(At(300, 80), 7);
    EXPECT_EQ(At(159, 80), 1);
    EXPECT_EQ(At(300, 88), 1);
    EXPECT_EQ(graph::GetTextSettings().font, graph::DefaultFont);
    EXPECT_EQ(graph::GetTextSettings().size, 0);
    EXPECT_EQ(graph::GetColor(), 0);
    EXPECT_EQ(graph::GetFillColor(), 7);
}

TEST_F(PrimitivesTest, FieldBoxCentresItsTextSixPixelsACharacter) {
    DrawFieldBox(100, 50, 400, 14, "ABCDEFGHIJ");
    // Starts past the right edge, so finding no black pixel fails the upper bound below.
    int left = 640;
    for (int y = 52; y < 64; ++y)  // inside the bevel's rows 51 and 64
        for (int x = 103; x < 497; ++x)
            if (At(x, y) == 0) left = std::min(left, x);
    // Ten characters of 6 pixels make 60, so the text starts 30 left of the centre at 300; the 2
    // pixels of slack allow for blank columns in the first glyph.
    EXPECT_GE(left, 100 + 200 - 30);
    EXPECT_LE(left, 100 + 200 - 30 + 2);
}

TEST_F(PrimitivesTest, LabelShadowLiesOnePixelLeftAndBelow) {
    FillScreen(7);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
    DrawLabel(100, 50, 14, "\xDB");  // a full block shows the offset plainly
    // The block fills (100, 50) to (107, 57) and its shadow (99, 51) to (106, 58), so only the
    // shadow's left column and bottom row show.
    EXPECT_EQ(At(99, 51), 0);        // shadow's left column
    EXPECT_EQ(At(99, 58), 0);
    EXPECT_EQ(At(106, 58), 0);  // shadow's bottom row
    EXPECT_EQ(At(107, 58), 7);
    EXPECT_EQ(At(99, 50), 7);
    EXPECT_EQ(At(100, 50), 14);
    EXPECT_EQ(At(107, 57), 14);
    EXPECT_EQ(graph::GetColor(), 14);
}

TEST_F(PrimitivesTest, PanelFramesLieThreeThenTwoPixelsFurtherIn) {
    graph::SetColor(15);
    DrawPanel(100, 100, 40, 30, 4, 2);
    EXPECT_EQ(At(100, 100), 4);
    EXPECT_EQ(At(140, 130), 4);
    EXPECT_EQ(At(141, 130), 0);
    // Two frames, inset 3 and then 3 + 2 = 5 pixels; columns 104 and 106 beside them keep the
    // fill.
    for (int d : {3, 5}) {
        EXPECT_EQ(At(100 + d, 100 + d), 15) << d;
        EXPECT_EQ(At(140 - d, 130 - d), 15) << d;
        EXPECT_EQ(At(120, 100 + d), 15) << d;
        EXPECT_EQ(At(100 + d, 115), 15) << d;
    }
    EXPECT_EQ(At(104, 115), 4);
    EXPECT_EQ(At(106, 115), 4);
    EXPECT_EQ(graph::GetColor(), 15);  // the panel never sets the drawing colour

    graph::ResetLibrary();
    graph::SetColor(9);
    DrawPanel(10, 10, 0, 5, 2, 0);  // w = 0: a one-pixel column
    // Height 5 spans rows 10 to 15, six pixels.
    EXPECT_EQ(Count(2), 6);
    EXPECT_EQ(graph::GetColor(), 9);
}

TEST_F(PrimitivesTest, FramesStartOnTheRectanglesEdge) {
    DrawFrames(20, 20, 10, 10, 12, 1);
    EXPECT_EQ(At(20, 20), 12);
    EXPECT_EQ(At(30, 30), 12);
    EXPECT_EQ(At(25, 25), 0);
    // The outline of an 11 by 11 square has 4 * 10 = 40 pixels.
    EXPECT_EQ(Count(12), 40);
    graph::ResetLibrary();
    // With no frames asked for, nothing is drawn, yet the colour is still selected.
    DrawFrames(20, 20, 10, 10, 6, 0);
    EXPECT_EQ(Count(6), 0);
    EXPECT_EQ(graph::GetColor(), 6);
}

TEST_F(PrimitivesTest, ARestoredRegionLeavesTheScreenAsCaptured) {
    // Horizontal neighbours always differ in this pattern, so a restore shifted by one column
    // would show.
    for (int y = 190; y < 240; ++y)
        for (int x = 220; x < 400; ++x) graph::PutPixel(x, y, static_cast<uint8_t>((x ^ y) & 15));
    const std::vector<uint8_t> before = session::Capture(230, 200, 390, 230);
    RegionImage region = SaveRegion(230, 200, 390, 230);
    EXPECT_EQ(SavedImageSize, graph::ImageSize(230, 200, 390, 230));
    DrawPanel(200, 180, 300, 100, 4, 0);
    RestoreRegion(230, 200, region);
    // Restoring clears the caller's handle, so the image cannot be used again through it.
    EXPECT_EQ(region, nullptr);
    EXPECT_EQ(session::Capture(230, 200, 390, 230), before);
    // One column left of the region, the panel stays: the restore writes nothing there.
    EXPECT_EQ(At(229, 200), 4);
}

TEST(PrimitivesExitTest, ACaptureWithNoRoomOnTheHeapEndsTheProgramWith203) {
    headless::Reset();
    headless::SetHeapLimit(1000);  // the backdrop capture needs 10,731 bytes
    headless::KeysAt(headless::Centis(10), "\x1b");
    EXPECT_EQ(session::RunProgram(), 203);
    EXPECT_FALSE(headless::DisplayOpen());
}

}  // namespace
