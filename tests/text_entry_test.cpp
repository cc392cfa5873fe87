#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/font8x8.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "screen/primitives.h"
#include "screen/text_entry.h"
#include "tests/support/graphics.h"
#include "tests/support/keys.h"
#include "tests/support/session.h"

namespace {

using headless::Centis;

// The entry sits where the program puts it, in the file-name field; the area compared
// is the field and a dark grey margin around it.
constexpr int BoxX1 = 150, BoxY1 = 70, BoxX2 = 565, BoxY2 = 90;
constexpr int16_t X = 165, Y = 76;
constexpr int StrokeGap = 20;  // hundredths between two strokes

void StartGraphics() {
    headless::Reset();
    headless::SetTimeLimit(headless::Seconds(20));
    ASSERT_TRUE(testsupport::StartGraphics());
    graph::SetFillPattern(graph::SolidFill, 8);
    graph::Bar(BoxX1, BoxY1, BoxX2, BoxY2);
    DrawFieldBox(160, 72, 400, 14, "");
}

bool GlyphBit(unsigned char ch, int column, int row) { return (graph::Font8x8()[ch][row] & (0x80 >> column)) != 0; }

// What a probe of the cells right of the echo saw while the entry waited for a key.
struct Probe {
    int sawCursor = 0;
    int sawOther = 0;
};

// The black pixels from column `left` on, over the entry's rows, are either none (the
// cursor in its hidden half) or exactly the "_" glyph with its top-left at (cursorX, Y).
void Look(int left, int cursorX, Probe& probe) {
    bool any = false, cursorOnly = true;
    for (int row = 0; row < 8; ++row)
        for (int x = left; x < left + 24; ++x) {
            const bool black = headless::Pixel(x, Y + row) == 0;
            const int column = x - cursorX;
            const bool cursorPixel = column >= 0 && column < 8 && GlyphBit('_', column, row);
            any = any || black;
            cursorOnly = cursorOnly && black == cursorPixel;
        }
    if (!any) return;
    if (cursorOnly)
        ++probe.sawCursor;
    else
        ++probe.sawOther;
}

// One key stroke (its bytes arrive together) and where the cursor blinks before it,
// as an offset from X; a stroke the entry reads without blinking has blinks false.
struct Stroke {
    std::string bytes;
    int cursor;
    bool blinks = true;
};

struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    int16_t maxLen;
    int16_t masked;
    std::string result;
    std::string shown;  // the echo left on the field
    int leftOver;       // key bytes the entry did not read
};

TEST(TextEntryTest, EchoCursorBackspaceAndEndingKeys) {
    const std::string bs = "\b";
    const std::string arrowed("a\0K", 3);
    // The type-ahead buffer holds 32 bytes, so fifty characters come in two strokes.
    const std::string thirty(30, 'x'), twenty(20, 'x');
    const Case cases[] = {
        {"enter", {{"a", 1}, {"b", 9}, {keys::Enter, 17}}, 50, 0, "ab", "ab", 0},
        {"escape", {{"a", 1}, {"b", 9}, {keys::Escape, 17}}, 50, 0, "ab", "ab", 0},
        {"tab", {{"a", 1}, {"b", 9}, {"\t", 17}}, 50, 0, "ab", "ab", 0},
        {"enter first", {{keys::Enter, 1}}, 50, 0, "", "", 0},
        {"backspace", {{"a", 1}, {"b", 9}, {"c", 17}, {bs, 25}, {"d", 17}, {keys::Enter, 25}}, 50, 0, "abd", "abd", 0},
        {"backspace first", {{bs, 1}, {"a", 1}, {keys::Enter, 9}}, 50, 0, "a", "a", 0},
        {"two backspaces", {{"a", 1}, {bs, 9}, {bs, 1}, {"b", 1}, {keys::Enter, 9}}, 50, 0, "b", "b", 0},
        {"limit 3", {{"abcd", 1}}, 3, 0, "abc", "abc", 1},
        {"limit 50", {{thirty, 1}, {twenty + "y", 241}}, 50, 0, thirty + twenty, thirty + twenty, 1},
        {"ctrl+a", {{"a", 1}, {"\x01", 9}, {"b", 9, false}, {keys::Enter, 17}}, 50, 0, "ab", "ab", 0},
        {"arrow", {{"a", 1}, {keys::Left, 9}, {keys::Enter, 25}}, 50, 0, arrowed, arrowed, 0},
        {"masked", {{"a", 1}, {"b", 9}, {bs, 17}, {"c", 9}, {keys::Enter, 17}}, 50, 1, "ac", "**", 0},
        {"mask only when 1", {{"a", 1}, {"b", 9}, {keys::Enter, 17}}, 50, 2, "ab", "ab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartGraphics());
        graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
        // The field as drawn, then the cursor hidden in grey at every position it blinked
        // at (beyond the field's edge it shows), then the echo in black.
        std::vector<uint8_t> expected = session::Capture(BoxX1, BoxY1, BoxX2, BoxY2);
        auto paint = [&expected](unsigned char ch, int left, uint8_t colour) {
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column)
                    if (GlyphBit(ch, column, row))
                        expected[(Y + row - BoxY1) * (BoxX2 - BoxX1 + 1) + left + column - BoxX1] = colour;
        };
        const int positions = std::min<int>(static_cast<int>(c.shown.size()) + 1, c.maxLen);
        for (int p = 1; p <= positions; ++p) paint('_', X + 8 * p - 7, 7);
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            paint(static_cast<unsigned char>(c.shown[i]), X + 8 * static_cast<int>(i), 0);

        std::vector<Probe> probes(c.strokes.size());
        for (std::size_t k = 0; k < c.strokes.size(); ++k) {
            const int64_t at = Centis(StrokeGap * static_cast<int64_t>(k + 1));
            const int cursorX = X + c.strokes[k].cursor;
            for (int64_t t = at - Centis(StrokeGap - 3); t < at - Centis(1); t += Centis(1))
                headless::CallAt(t, [&probes, k, cursorX] { Look(cursorX - 1, cursorX, probes[k]); });
            headless::KeysAt(at, c.strokes[k].bytes);
        }

        EXPECT_EQ(InputText(X, Y, c.maxLen, c.masked), c.result);

        for (std::size_t k = 0; k < c.strokes.size(); ++k) {
            EXPECT_EQ(probes[k].sawOther, 0) << "before stroke " << k;
            if (c.strokes[k].blinks)
                EXPECT_GT(probes[k].sawCursor, 0) << "before stroke " << k;
            else
                EXPECT_EQ(probes[k].sawCursor, 0) << "before stroke " << k;
        }
        const std::vector<uint8_t> field = session::Capture(BoxX1, BoxY1, BoxX2, BoxY2);
        int wrong = 0;
        for (std::size_t i = 0; i < field.size(); ++i) wrong += field[i] != expected[i];
        EXPECT_EQ(wrong, 0) << "the field shows the echo and nothing else";
        EXPECT_EQ(graph::GetColor(), 0);
        EXPECT_EQ(graph::GetTextSettings().font, graph::DefaultFont);
        EXPECT_TRUE(headless::CursorLog().empty());
        int left = 0;
        while (services::KeyAvailable()) {
            services::ReadKeyCode();
            ++left;
        }
        EXPECT_EQ(left, c.leftOver);
        graph::CloseGraph();
    }
}

// Each half of a blink is one wait of three hundredths. The machine rests through each
// wait at once instead of waking at every hundredth, and the halves keep their length.
TEST(TextEntryTest, TheBlinkRestsThroughEachHalfAndKeepsItsPace) {
    ASSERT_NO_FATAL_FAILURE(StartGraphics());
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
    // A rest lasts as long as the clock allows, as where no event comes to end it.
    headless::SetIdleAsAllowed(true);
    headless::KeysAt(Centis(100), keys::Enter);
    const int64_t from = headless::Now() + Centis(10), to = Centis(90);
    EXPECT_EQ(InputText(X, Y, 50, 0), "");

    std::vector<int64_t> presents;
    int rests = 0;
    for (const headless::MachineEvent& e : headless::MachineLog()) {
        if (e.micros < from || e.micros >= to) continue;
        if (e.kind == headless::MachineEvent::Present) presents.push_back(e.micros);
        rests += e.kind == headless::MachineEvent::ClockRest;
    }
    ASSERT_GE(presents.size(), 20u);
    for (std::size_t i = 1; i < presents.size(); ++i) {
        const int64_t half = presents[i] - presents[i - 1];
        EXPECT_GT(half, Centis(2)) << "half " << i;
        EXPECT_LE(half, Centis(3)) << "half " << i;
    }
    EXPECT_LE(rests, static_cast<int>(presents.size()) + 1) << "a rest for each half of a blink";
    graph::CloseGraph();
}

}  // namespace
