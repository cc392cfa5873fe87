#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen/main_screen.h"
#include "screen/primitives.h"
#include "tests/support/golden.h"
#include "tests/support/graphics.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/keys.h"
#include "tests/support/session.h"

namespace {

constexpr int W = graph::ScreenWidth, H = graph::ScreenHeight;
constexpr uint8_t Black = 0, Green = 2, Magenta = 5, LightGrey = 7, LightGreen = 10, LightCyan = 11, White = 15;

struct Box {
    int x1, y1, x2, y2;
};

struct Caption {
    int16_t font, size;
    int x, y;
    uint8_t ink;
    std::string text;
};

// Every caption of the main screen, in the style it is drawn in. The golden image holds
// their pixels; this table says what any image made anew must still show.
const std::vector<Caption>& Captions() {
    static const std::vector<Caption> captions = [] {
        std::vector<Caption> all = {
            {0, 1, 38, 5, LightCyan, "Tonquill Ver 2.1"},
            {2, 2, 26, 48, LightGrey, "NEW"},
            {2, 2, 68, 48, LightGrey, "OPEN"},
            {2, 2, 113, 48, LightGrey, "SAVE"},
            {2, 2, 158, 48, LightGrey, "SAVE AS"},
            {2, 2, 212, 48, LightGrey, "QUIT"},
            {2, 0, 280, 435, Green, "Recording"},
            {2, 0, 55, 435, Green, "Play"},
            {2, 0, 135, 435, Green, "Stop"},
            {2, 0, 205, 435, Green, "Clear"},
            {2, 0, 455, 428, LightGreen, "Recording Status"},
            {2, 0, 410, 465, LightCyan, "tunes@tonquill.example"},
            {2, 0, 130, 465, LightCyan, "www.tonquill.example"},
            {2, 0, 75, 73, LightCyan, "ZEL Filename"},
        };
        const char* keys[] = {"Q", "W", "E", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};
        for (int i = 0; i < 15; ++i) all.push_back({0, 0, 120 + 26 * i, 260, White, keys[i]});
        for (int x : {53, 134, 204, 279}) all.push_back({0, 0, x, 444, Green, "-"});
        return all;
    }();
    return captions;
}

// The caption's pixels and its shadow one pixel left and below lie in this box.
Box CaptionBox(const Caption& c) {
    graph::SetTextStyle(c.font, graph::HorizDir, c.size);
    return {c.x - 1, c.y, c.x + graph::TextWidth(c.text) - 1, c.y + graph::TextHeight(c.text)};
}

class MainScreenTest : public session::SessionTest {
protected:
    // Runs the program up to its main screen and quits at once; the screen stays as
    // last drawn. A freshly started library then measures the captions.
    void SetUp() override {
        session::SessionTest::SetUp();
        headless::KeysAt(headless::Centis(10), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);
        ASSERT_FALSE(headless::TimedOut());
        screen = session::Capture(0, 0, W - 1, H - 1);
        ASSERT_TRUE(testsupport::StartGraphics());
    }
    void ShowProgramScreen() {
        for (int i = 0; i < W * H; ++i) graph::PutPixel(i % W, i / W, screen[i]);
    }
    std::vector<uint8_t> screen;
};

// What the user sees after start-up, the fill bar emptied, pixel for pixel.
TEST_F(MainScreenTest, StartScreenMatchesItsGoldenImage) {
    ShowProgramScreen();
    EXPECT_TRUE(golden::ScreenMatches("main_screen"));
}

TEST_F(MainScreenTest, EveryCaptionShowsInItsColourOverItsBlackShadow) {
    ShowProgramScreen();
    for (const Caption& c : Captions()) {
        const Box b = CaptionBox(c);
        int ink = 0, shadow = 0;
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x) {
                ink += headless::Pixel(x, y) == c.ink;
                shadow += headless::Pixel(x, y) == Black;
            }
        EXPECT_GT(ink, 0) << c.text;
        EXPECT_GT(shadow, 0) << c.text;
    }
}

using MainScreenDrawingTest = GraphicsTest;

// With nothing drawn over it, the texture shows all the way from y 16 to the 27th
// stamp's last texture row, 463, and stops short of the right edge; the band it is
// stamped from is captured once.
TEST_F(MainScreenDrawingTest, BackdropMatchesItsGoldenImage) {
    DrawBackdrop(2, LightGrey, Magenta);
    EXPECT_TRUE(golden::ScreenMatches("backdrop"));
    EXPECT_EQ(SavedImageSize, graph::ImageSize(5, 16, 635, 32));
}

TEST_F(MainScreenDrawingTest, MainScreenLeavesTheSmallTextStyleAndTheLastStepsColours) {
    DrawMainScreen();
    EXPECT_EQ(graph::GetTextSettings().font, graph::DefaultFont);
    EXPECT_EQ(graph::GetTextSettings().size, 0);
    EXPECT_EQ(graph::GetColor(), Green);
    EXPECT_EQ(graph::GetFillColor(), LightGrey);
}

// The band and its black row below are captured in one block; without room for it the
// program stops with the heap-overflow code before it shows anything.
TEST(MainScreenHeapTest, BackdropNeedsRoomForTheBandAndStopsWithoutIt) {
    const std::size_t bandBytes = 4 + 631 * 17;  // width, height, one byte a pixel
    for (std::size_t limit : {bandBytes - 1, bandBytes}) {
        headless::Reset();
        headless::SetHeapLimit(limit);
        headless::KeysAt(headless::Centis(10), keys::Escape);
        EXPECT_EQ(session::RunProgram(), limit < bandBytes ? 203 : 0) << limit;
    }
}

}  // namespace
