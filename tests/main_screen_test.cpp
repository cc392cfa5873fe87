#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen/icons.h"
#include "screen/main_screen.h"
#include "screen/primitives.h"
#include "tests/support/graphics.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/keys.h"
#include "tests/support/session.h"

namespace {

constexpr int W = graph::ScreenWidth, H = graph::ScreenHeight;
constexpr uint8_t Black = 0, Green = 2, Magenta = 5, Brown = 6, LightGrey = 7, DarkGrey = 8, LightGreen = 10,
                  LightCyan = 11, White = 15;

struct Box {
    int x1, y1, x2, y2;
};

struct Caption {
    int16_t font, size;
    int x, y;
    uint8_t ink;
    std::string text;
};

// Every caption of the main screen, in the style it is drawn in.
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

// What each pixel may show: a set of colours and the name of the place it belongs to,
// painted place after place in the order the screen is drawn. Icons and the shade
// texture are first drawn on a scratch screen, so the model is built before or after,
// never during, a drawing under test.
struct Layout {
    std::vector<uint16_t> colours = std::vector<uint16_t>(W * H, 1);
    std::vector<std::string> places = std::vector<std::string>(W * H, "outer margin");

    void Paint(const Box& b, uint8_t colour, const std::string& place) {
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x) Set(x, y, static_cast<uint16_t>(1u << colour), place);
    }
    void Outline(const Box& b, uint8_t colour, const std::string& place) {
        Paint({b.x1, b.y1, b.x2, b.y1}, colour, place);
        Paint({b.x1, b.y2, b.x2, b.y2}, colour, place);
        Paint({b.x1, b.y1, b.x1, b.y2}, colour, place);
        Paint({b.x2, b.y1, b.x2, b.y2}, colour, place);
    }
    // Lit from the top left when raised: only the top-left corner keeps the first colour.
    void Bevel(int x, int y, int w, int h, bool raised, const std::string& place) {
        const uint8_t first = raised ? White : Black, second = raised ? Black : White;
        Paint({x, y, x + w, y}, first, place);
        Paint({x, y, x, y + h}, first, place);
        Paint({x, y + h, x + w, y + h}, second, place);
        Paint({x + w, y, x + w, y + h}, second, place);
    }
    // Glyphs are checked for their colours only: ink and black shadow over what lies beneath.
    void Text(const Caption& c) {
        const Box b = CaptionBox(c);
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x)
                Set(x, y, static_cast<uint16_t>(colours[y * W + x] | 1u | (1u << c.ink)), "caption " + c.text);
    }
    // The medium shade of the 8x8 font, in light grey on black, tiled from (5, 16).
    void Texture(const Box& b) {
        std::vector<uint8_t> tile = Scratch([] {
            graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
            graph::SetColor(LightGrey);
            graph::OutTextXY(0, 0, "\xB1");
        });
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x) {
                const uint8_t p = tile[((y - 16) % 8) * W + (x - 5) % 8];
                Set(x, y, static_cast<uint16_t>(1u << (p == Brown ? Black : p)), "texture");
            }
    }
    void Icon(void (*draw)(int16_t, int16_t), int x, int y, const std::string& place) {
        const std::vector<uint8_t> drawn =
            Scratch([&] { draw(static_cast<int16_t>(x), static_cast<int16_t>(y)); });
        for (int i = 0; i < W * H; ++i)
            if (drawn[i] != Brown) Set(i % W, i / W, static_cast<uint16_t>(1u << drawn[i]), place);
    }

    // Every pixel of the screen that shows a colour its place does not allow, by place.
    std::string Mismatches() const {
        std::map<std::string, std::pair<int, std::string>> wrong;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const uint8_t p = headless::Pixel(x, y);
                if (colours[y * W + x] & (1u << p)) continue;
                auto& [count, first] = wrong[places[y * W + x]];
                if (count++ == 0) {
                    // A stream rather than a chain of string additions: GCC 12 at -O3 takes
                    // the inlined additions for an overlapping copy (-Wrestrict).
                    std::ostringstream at;
                    at << "(" << x << "," << y << ") is " << static_cast<int>(p);
                    first = at.str();
                }
            }
        }
        std::ostringstream out;
        for (const auto& [place, what] : wrong)
            out << place << ": " << what.first << " wrong, first " << what.second << "\n";
        return out.str();
    }

private:
    void Set(int x, int y, uint16_t allowed, const std::string& place) {
        if (x < 0 || x >= W || y < 0 || y >= H) return;
        colours[y * W + x] = allowed;
        places[y * W + x] = place;
    }
    // The whole screen after drawing on a brown one, a colour no picture and no text uses.
    template <typename Draw>
    static std::vector<uint8_t> Scratch(Draw draw) {
        const std::vector<uint8_t> saved = session::Capture(0, 0, W - 1, H - 1);
        graph::SetFillPattern(SolidPattern, Brown);
        graph::Bar(0, 0, W - 1, H - 1);
        draw();
        std::vector<uint8_t> drawn = session::Capture(0, 0, W - 1, H - 1);
        for (int i = 0; i < W * H; ++i) graph::PutPixel(i % W, i / W, saved[i]);
        return drawn;
    }
};

// Black screen, texture, magenta bars and the light grey frame.
void PaintBackdrop(Layout& layout) {
    layout.Texture({5, 16, 635, 463});
    layout.Paint({5, 1, 635, 15}, Magenta, "title bar");
    layout.Paint({5, 465, 635, 479}, Magenta, "status bar");
    for (int y : {1, 15, 464, 479}) layout.Paint({5, y, 635, y}, LightGrey, "screen frame");
    for (int x : {5, 636}) layout.Paint({x, 1, x, 479}, LightGrey, "screen frame");
}

const Caption& CaptionOf(const std::string& text) {
    for (const Caption& c : Captions())
        if (c.text == text) return c;
    throw std::runtime_error("no caption " + text);
}

// The main screen as the user sees it after start-up, the fill bar emptied.
Layout MainScreenLayout() {
    Layout layout;
    PaintBackdrop(layout);
    layout.Icon(DrawTitleIcon, 11, 6, "title icon");
    layout.Text(CaptionOf("Tonquill Ver 2.1"));
    layout.Icon([](int16_t, int16_t) { DrawCloseBox(1); }, 625, 4, "close box");

    layout.Paint({6, 16, 635, 66}, DarkGrey, "toolbar");
    layout.Outline({5, 15, 636, 66}, LightGrey, "toolbar outline");
    layout.Icon(DrawNewIcon, 25, 27, "NEW icon");
    layout.Icon(DrawOpenIcon, 67, 31, "OPEN icon");
    layout.Icon(DrawSaveIcon, 111, 25, "SAVE icon");
    layout.Icon(DrawSaveAsIcon, 160, 25, "SAVE AS icon");
    layout.Icon(DrawQuitIcon, 212, 28, "QUIT icon");
    for (const char* text : {"NEW", "OPEN", "SAVE", "SAVE AS", "QUIT"}) layout.Text(CaptionOf(text));

    layout.Paint({6, 416, 635, 466}, DarkGrey, "transport bar");
    layout.Outline({5, 415, 636, 466}, LightGrey, "transport bar outline");
    layout.Icon([](int16_t x, int16_t y) { DrawRecordIcon(x, y, false); }, 265, 440, "record icon");
    layout.Icon([](int16_t x, int16_t y) { DrawPlayIcon(x, y, false); }, 40, 438, "play icon");
    layout.Icon([](int16_t x, int16_t y) { DrawStopIcon(x, y, false); }, 120, 439, "stop icon");
    layout.Icon([](int16_t x, int16_t y) { DrawClearIcon(x, y, false); }, 192, 439, "clear icon");
    for (const char* text : {"Recording", "Play", "Stop", "Clear", "Recording Status"}) layout.Text(CaptionOf(text));

    layout.Paint({6, 67, 635, 92}, DarkGrey, "file-name strip");
    layout.Icon(DrawMailIcon, 380, 468, "mail icon");
    layout.Text(CaptionOf("tunes@tonquill.example"));
    layout.Icon(DrawWebIcon, 100, 466, "web icon");
    layout.Text(CaptionOf("www.tonquill.example"));
    layout.Text(CaptionOf("ZEL Filename"));
    layout.Paint({160, 72, 560, 87}, LightGrey, "file-name field");
    layout.Bevel(161, 73, 398, 13, false, "file-name field outline");
    layout.Paint({6, 92, 635, 92}, LightGrey, "line under the strip");
    layout.Bevel(399, 442, 204, 10, false, "fill-bar frame");
    layout.Paint({400, 443, 602, 451}, LightGrey, "empty fill bar");

    layout.Paint({110, 180, 498, 280}, LightGrey, "piano");
    for (int i = 0; i < 15; ++i) layout.Bevel(110 + 26 * i, 180, 25, 100, true, "piano key " + std::to_string(i));
    // The key captions and the Alt-key marks follow the fourteen captions above.
    for (std::size_t i = 14; i < Captions().size(); ++i) layout.Text(Captions()[i]);
    return layout;
}

class MainScreenTest : public session::SessionTest {
protected:
    // Runs the program up to its main screen and quits at once; the screen stays as
    // last drawn. The model is then built on a freshly started library.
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

TEST_F(MainScreenTest, EveryPixelShowsWhatItsPlaceHolds) {
    const Layout layout = MainScreenLayout();
    ShowProgramScreen();
    EXPECT_EQ(layout.Mismatches(), "");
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
// stamp's last texture row, 463, and stops short of the right edge.
TEST_F(MainScreenDrawingTest, TextureRunsFromTheBandToTheLastStampBetweenBarsAndFrame) {
    Layout layout;
    PaintBackdrop(layout);
    DrawBackdrop(2, LightGrey, Magenta);
    EXPECT_EQ(layout.Mismatches(), "");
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
