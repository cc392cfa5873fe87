#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/graph.h"
#include "screen/icons.h"
#include "screen/primitives.h"
#include "tests/support/golden.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/session.h"

namespace {

using IconTest = GraphicsTest;

// No picture uses brown, so every pixel that is not brown after a draw was plotted.
constexpr uint8_t Brown = 6;
constexpr uint8_t Blue = 1;
constexpr uint8_t Black = 0;

void FillScreen(uint8_t colour) {
    graph::SetFillPattern(SolidPattern, colour);
    graph::Bar(0, 0, graph::ScreenWidth - 1, graph::ScreenHeight - 1);
}

std::vector<uint8_t> WholeScreen() { return session::Capture(0, 0, graph::ScreenWidth - 1, graph::ScreenHeight - 1); }

// Every drawer that takes a place, at its place on the sheet of pictures: the two-state
// icons lit in one row and dim in the next, the others in a third row, 40 pixels apart.
struct Icon {
    const char* name;
    void (*draw)(int16_t x, int16_t y);
    int16_t x, y;
};

const Icon Icons[] = {
    {"record lit", [](int16_t x, int16_t y) { DrawRecordIcon(x, y, true); }, 40, 40},
    {"play lit", [](int16_t x, int16_t y) { DrawPlayIcon(x, y, true); }, 80, 40},
    {"stop lit", [](int16_t x, int16_t y) { DrawStopIcon(x, y, true); }, 120, 40},
    {"clear lit", [](int16_t x, int16_t y) { DrawClearIcon(x, y, true); }, 160, 40},
    {"record dim", [](int16_t x, int16_t y) { DrawRecordIcon(x, y, false); }, 40, 80},
    {"play dim", [](int16_t x, int16_t y) { DrawPlayIcon(x, y, false); }, 80, 80},
    {"stop dim", [](int16_t x, int16_t y) { DrawStopIcon(x, y, false); }, 120, 80},
    {"clear dim", [](int16_t x, int16_t y) { DrawClearIcon(x, y, false); }, 160, 80},
    {"new", DrawNewIcon, 40, 120},
    {"open", DrawOpenIcon, 80, 120},
    {"save", DrawSaveIcon, 120, 120},
    {"save as", DrawSaveAsIcon, 160, 120},
    {"quit", DrawQuitIcon, 200, 120},
    {"title", DrawTitleIcon, 240, 120},
    {"mail", DrawMailIcon, 280, 120},
    {"web", DrawWebIcon, 320, 120},
};

// The sheet: every picture at its place and the raised close box at its own, over a
// background of one colour.
void DrawSheet(uint8_t background) {
    FillScreen(background);
    for (const Icon& icon : Icons) icon.draw(icon.x, icon.y);
    DrawCloseBox(1);
}

TEST_F(IconTest, PicturesMatchTheGoldenSheet) {
    DrawSheet(Brown);
    EXPECT_TRUE(golden::ScreenMatches("icons"));
}

TEST_F(IconTest, PressedCloseBoxMatchesItsGoldenImage) {
    FillScreen(Brown);
    DrawCloseBox(0);
    EXPECT_TRUE(golden::ScreenMatches("close_box_pressed"));
}

// Over another background only the transparent pixels differ.
TEST_F(IconTest, OverAnotherBackgroundOnlyTheTransparentPixelsChange) {
    DrawSheet(Blue);
    EXPECT_TRUE(golden::ScreenMatchesRecoloured("icons", Brown, Blue));
    FillScreen(Blue);
    DrawCloseBox(0);
    EXPECT_TRUE(golden::ScreenMatchesRecoloured("close_box_pressed", Brown, Blue));
}

// A picture's place is its top-left corner: its first row and its first column each have
// a plotted pixel, and nothing lies above or left of them. No drawer touches the drawing
// state.
TEST_F(IconTest, EveryIconHasItsTopLeftAtItsPlaceAndLeavesTheDrawingState) {
    for (const Icon& icon : Icons) {
        SCOPED_TRACE(icon.name);
        FillScreen(Brown);
        graph::SetColor(14);
        graph::SetFillPattern(SolidPattern, 13);
        graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
        icon.draw(icon.x, icon.y);
        EXPECT_EQ(graph::GetColor(), 14);
        EXPECT_EQ(graph::GetFillColor(), 13);
        EXPECT_EQ(graph::GetTextSettings().font, graph::SmallFont);
        EXPECT_EQ(graph::GetTextSettings().size, 2);
        int left = graph::ScreenWidth, top = graph::ScreenHeight;
        for (int y = 0; y < graph::ScreenHeight; ++y)
            for (int x = 0; x < graph::ScreenWidth; ++x)
                if (At(x, y) != Brown) left = std::min(left, x), top = std::min(top, y);
        EXPECT_EQ(left, icon.x);
        EXPECT_EQ(top, icon.y);
    }
    for (int16_t up : {0, 1}) {
        graph::SetColor(14);
        graph::SetFillPattern(SolidPattern, 13);
        graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
        DrawCloseBox(up);
        EXPECT_EQ(graph::GetColor(), 14) << up;
        EXPECT_EQ(graph::GetFillColor(), 13) << up;
        EXPECT_EQ(graph::GetTextSettings().font, graph::SmallFont) << up;
        EXPECT_EQ(graph::GetTextSettings().size, 2) << up;
    }
}

// Lit and dim share one outline: the same pixels are transparent and the same are black,
// and each state paints the rest in a single colour of its own.
TEST_F(IconTest, EitherStateDrawnOverTheOtherLeavesNothingOfIt) {
    struct TwoState {
        const char* name;
        void (*draw)(int16_t, int16_t, bool);
    };
    const TwoState icons[] = {
        {"record", DrawRecordIcon},
        {"play", DrawPlayIcon},
        {"stop", DrawStopIcon},
        {"clear", DrawClearIcon},
    };
    constexpr int16_t X = 300, Y = 200;
    for (const TwoState& icon : icons) {
        SCOPED_TRACE(icon.name);
        FillScreen(Brown);
        icon.draw(X, Y, true);
        const std::vector<uint8_t> lit = WholeScreen();
        FillScreen(Brown);
        icon.draw(X, Y, false);
        const std::vector<uint8_t> dim = WholeScreen();
        icon.draw(X, Y, true);
        EXPECT_EQ(WholeScreen(), lit) << "lit over dim";
        icon.draw(X, Y, false);
        EXPECT_EQ(WholeScreen(), dim) << "dim over lit";
        std::set<uint8_t> litBody, dimBody;
        for (std::size_t i = 0; i < lit.size(); ++i) {
            EXPECT_EQ(lit[i] == Brown, dim[i] == Brown) << i;
            EXPECT_EQ(lit[i] == Black, dim[i] == Black) << i;
            if (lit[i] != Brown && lit[i] != Black) litBody.insert(lit[i]), dimBody.insert(dim[i]);
        }
        ASSERT_EQ(litBody.size(), 1u);
        ASSERT_EQ(dimBody.size(), 1u);
        EXPECT_NE(*litBody.begin(), *dimBody.begin());
    }
}

// The web icon's place in the status bar puts its last row below the screen: the rows
// that fit show as anywhere else, and nothing else changes.
TEST_F(IconTest, WebIconAtTheStatusBarLosesItsBottomRowToTheScreenEdge) {
    constexpr int Up = 300, Down = 466;
    FillScreen(Brown);
    DrawWebIcon(100, Up);
    const std::vector<uint8_t> whole = WholeScreen();
    FillScreen(Brown);
    DrawWebIcon(100, Down);
    const std::vector<uint8_t> clipped = WholeScreen();
    int lost = 0;
    for (int y = 0; y < graph::ScreenHeight; ++y) {
        for (int x = 0; x < graph::ScreenWidth; ++x) {
            const uint8_t want = y < Down ? Brown : whole[(y - Down + Up) * graph::ScreenWidth + x];
            ASSERT_EQ(clipped[y * graph::ScreenWidth + x], want) << x << "," << y;
        }
    }
    for (int y = graph::ScreenHeight - Down + Up; y < Down; ++y)
        for (int x = 0; x < graph::ScreenWidth; ++x) lost += whole[y * graph::ScreenWidth + x] != Brown;
    EXPECT_GT(lost, 0) << "the icon reaches below the screen";
}

TEST_F(IconTest, CloseBoxPressedThenRaisedLooksAsFirstDrawn) {
    FillScreen(Brown);
    DrawCloseBox(1);
    const std::vector<uint8_t> raised = WholeScreen();
    DrawCloseBox(0);
    const std::vector<uint8_t> pressed = WholeScreen();
    EXPECT_NE(pressed, raised);
    DrawCloseBox(1);
    EXPECT_EQ(WholeScreen(), raised);
    // Any non-zero value is raised.
    for (int16_t up : {2, -1, 256, -32768}) {
        DrawCloseBox(0);
        DrawCloseBox(up);
        EXPECT_EQ(WholeScreen(), raised) << up;
    }
}

}  // namespace
