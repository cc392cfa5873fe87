#include "platform/graphics/stroke_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "platform/graph.h"

namespace graph {
namespace {

constexpr int Width = 640;
constexpr int Height = 480;

using Pixels = std::set<std::pair<int, int>>;

// Text is drawn into a plain 640x480 screen through a Bresenham line with inclusive
// ends, the way the graphics library draws it.
class StrokeFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawn_.clear();
        offScreen_ = 0;
    }

    static void Plot(int x, int y) {
        if (x < 0 || y < 0 || x >= Width || y >= Height) {
            ++offScreen_;
            return;
        }
        drawn_.insert({x, y});
    }

    static void Line(int x1, int y1, int x2, int y2) {
        const int dx = std::abs(x2 - x1);
        const int dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1;
        const int sy = y1 < y2 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Plot(x1, y1);
            if (x1 == x2 && y1 == y2) {
                return;
            }
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x1 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y1 += sy;
            }
        }
    }

    static Pixels Draw(const StrokeFontImage& font, int16_t size, int x, int y, const std::string& text) {
        drawn_.clear();
        DrawStrokeText(font, size, x, y, text, Line);
        EXPECT_EQ(offScreen_, 0) << text;
        return drawn_;
    }

    struct Box {
        int left = Width, top = Height, right = -1, bottom = -1;  // inclusive
    };
    static Box Bounds(const Pixels& pixels) {
        Box box;
        for (const auto& [x, y] : pixels) {
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
        return box;
    }

    static Pixels Shifted(const Pixels& pixels, int dx) {
        Pixels moved;
        for (const auto& [x, y] : pixels) {
            moved.insert({x + dx, y});
        }
        return moved;
    }

    static inline Pixels drawn_;
    static inline int offScreen_ = 0;
};

TEST_F(StrokeFontTest, FontsCarryTheirTagAndName) {
    EXPECT_EQ(SmallStrokeFont().tag, StrokeFontTag);
    EXPECT_STREQ(SmallStrokeFont().name, "LITT");
    EXPECT_EQ(GothicStrokeFont().tag, StrokeFontTag);
    EXPECT_STREQ(GothicStrokeFont().name, "GOTH");
}

// Every glyph keeps inside its cell and leaves the cell's last column blank, so
// neighbouring glyphs never touch; only the space is empty.
TEST_F(StrokeFontTest, EveryGlyphStaysInsideItsCell) {
    constexpr int x = 100;
    constexpr int y = 200;
    for (const StrokeFontImage* font : {&SmallStrokeFont(), &GothicStrokeFont()}) {
        for (const int16_t size : {0, 1, 2, 3, 5}) {
            const int height = StrokeTextHeight(*font, size);
            for (int code = StrokeFirstChar; code <= StrokeLastChar; ++code) {
                const std::string text(1, static_cast<char>(code));
                SCOPED_TRACE(std::string(font->name) + " size " + std::to_string(size) + " '" + text + "'");
                const Pixels pixels = Draw(*font, size, x, y, text);
                const int width = StrokeTextWidth(*font, size, text);
                EXPECT_GT(width, 1);
                EXPECT_EQ(pixels.empty(), code == ' ');
                if (pixels.empty()) {
                    continue;
                }
                const Box box = Bounds(pixels);
                EXPECT_GE(box.left, x);
                EXPECT_LT(box.right, x + width - 1);
                EXPECT_GE(box.top, y);
                EXPECT_LT(box.bottom, y + height);
            }
        }
    }
}

TEST_F(StrokeFontTest, UnprintableCharactersDrawNothingAndAdvanceLikeASpace) {
    const StrokeFontImage& font = SmallStrokeFont();
    for (const std::string text : {"\t", "\x1f", "\x7f", "\x80", "\xff"}) {
        EXPECT_TRUE(Draw(font, 0, 10, 10, text).empty());
        EXPECT_EQ(StrokeTextWidth(font, 2, text), StrokeTextWidth(font, 2, " "));
    }
    EXPECT_EQ(Draw(font, 0, 10, 10, "A\tB"), Draw(font, 0, 10, 10, "A B"));
}

// (x, y) is the top-left of the cell: the capitals' stems start there and run down
// to the baseline, which sits lower as the size grows.
TEST_F(StrokeFontTest, TextHangsFromItsTopLeftCorner) {
    struct Case {
        int16_t size;
        int baseline;  // rows below y
    };
    for (const Case c : {Case{0, 6}, Case{1, 6}, Case{2, 8}, Case{3, 12}}) {
        SCOPED_TRACE(c.size);
        const Box box = Bounds(Draw(SmallStrokeFont(), c.size, 30, 20, "HELP"));
        EXPECT_EQ(box.left, 30);
        EXPECT_EQ(box.top, 20);
        EXPECT_EQ(box.bottom, 20 + c.baseline);
        EXPECT_GT(StrokeTextHeight(SmallStrokeFont(), c.size), c.baseline + 1);
    }
    const std::string text = "Recording @ Qjgy";
    for (const int16_t size : {0, 2}) {
        const Pixels first = Draw(SmallStrokeFont(), size, 50, 40, text);
        EXPECT_EQ(Draw(SmallStrokeFont(), size, 60, 40, text), Shifted(first, 10));
    }
}

// At one pixel a unit each glyph lands exactly where the widths of the text before
// it say, so TextWidth-based layout matches what is drawn.
TEST_F(StrokeFontTest, GlyphsFollowEachOtherByTheirWidths) {
    const std::string text = "ZEL Filename: tunes@tonquill.example\t~";
    for (const StrokeFontImage* font : {&SmallStrokeFont(), &GothicStrokeFont()}) {
        SCOPED_TRACE(font->name);
        Pixels expected;
        int x = 20;
        for (const char c : text) {
            expected.merge(Draw(*font, 0, x, 30, std::string(1, c)));
            x += StrokeTextWidth(*font, 0, std::string(1, c));
        }
        EXPECT_EQ(StrokeTextWidth(*font, 0, text), x - 20);
        EXPECT_EQ(Draw(*font, 0, 20, 30, text), expected);
    }
}

TEST_F(StrokeFontTest, Size2IsLargerThanSize0) {
    const StrokeFontImage& font = SmallStrokeFont();
    const std::string text = "SAVE AS";
    EXPECT_GT(StrokeTextWidth(font, 2, text), StrokeTextWidth(font, 0, text));
    EXPECT_GT(StrokeTextHeight(font, 2), StrokeTextHeight(font, 0));
    const Box small = Bounds(Draw(font, 0, 0, 0, text));
    const Box large = Bounds(Draw(font, 2, 0, 0, text));
    EXPECT_GT(large.right, small.right);
    EXPECT_GT(large.bottom, small.bottom);
}

TEST_F(StrokeFontTest, GothicIsTheSmallFontDrawnBold) {
    const Pixels thin = Draw(SmallStrokeFont(), 2, 40, 40, "R");
    Pixels bold = thin;
    bold.merge(Shifted(thin, 1));
    EXPECT_EQ(Draw(GothicStrokeFont(), 2, 40, 40, "R"), bold);
}

// The captions the program draws, each with the first column and row it must stay
// clear of: the next button or icon, the edge of the panel or status bar.
TEST_F(StrokeFontTest, CaptionsFitTheirPlacesOnScreen) {
    struct Caption {
        int16_t size;
        const char* text;
        int x, y;
        int rightLimit, bottomLimit;  // exclusive
    };
    constexpr int FieldHeight = 10;  // size-0 fields are laid out for text this tall
    const Caption captions[] = {
        {2, "NEW", 26, 48, 68, 65},
        {2, "OPEN", 68, 48, 113, 65},
        {2, "SAVE", 113, 48, 158, 65},
        {2, "SAVE AS", 158, 48, 211, 65},
        {2, "QUIT", 212, 48, 212 + 45, 65},  // the buttons sit 45 px apart
        {0, "Play", 55, 435, 120, 435 + FieldHeight},
        {0, "Stop", 135, 435, 192, 435 + FieldHeight},
        {0, "Clear", 205, 435, 265, 435 + FieldHeight},
        {0, "Recording", 280, 435, 390, 435 + FieldHeight},
        {0, "Recording Status", 455, 428, 600, 428 + FieldHeight},
        {0, "ZEL Filename", 75, 73, 160, 73 + FieldHeight},
        {0, "www.tonquill.example", 130, 465, 380, 480},
        {0, "tunes@tonquill.example", 410, 465, 636, 480},
    };
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.text);
        const int width = StrokeTextWidth(SmallStrokeFont(), c.size, c.text);
        EXPECT_LE(c.x + width, c.rightLimit) << "width " << width;
        EXPECT_LE(c.y + StrokeTextHeight(SmallStrokeFont(), c.size), c.bottomLimit);
        const Box box = Bounds(Draw(SmallStrokeFont(), c.size, c.x, c.y, c.text));
        EXPECT_LT(box.right, c.rightLimit);
        EXPECT_LT(box.bottom, c.bottomLimit);
        if (c.size == 0) {
            // Fields centre their text assuming about 6 pixels a character.
            const int length = static_cast<int>(std::string(c.text).size());
            EXPECT_LE(width, 6 * length);
            EXPECT_GE(width, 4 * length);
        }
    }
}

}  // namespace
}  // namespace graph
