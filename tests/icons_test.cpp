#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "screen/icons.h"
#include "screen/primitives.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/session.h"

namespace {

using IconTest = GraphicsTest;

// No picture uses brown, so every pixel that is not brown after a draw was plotted.
constexpr uint8_t Brown = 6;
constexpr uint8_t Blue = 1;

void FillScreen(uint8_t colour) {
    graph::SetFillPattern(SolidPattern, colour);
    graph::Bar(0, 0, 639, 479);
}

std::vector<uint8_t> WholeScreen() { return session::Capture(0, 0, 639, 479); }

// Every drawer, where these tests draw it, with the size of its picture and the colours
// it is painted in.
constexpr int16_t X = 300, Y = 200;
struct Icon {
    const char* name;
    void (*draw)(int16_t x, int16_t y);
    int16_t x, y;
    int width, height;
    std::set<uint8_t> colours;
};

const Icon Icons[] = {
    {"record lit", [](int16_t x, int16_t y) { DrawRecordIcon(x, y, true); }, X, Y, 5, 4, {12}},
    {"record dim", [](int16_t x, int16_t y) { DrawRecordIcon(x, y, false); }, X, Y, 5, 4, {4}},
    {"play lit", [](int16_t x, int16_t y) { DrawPlayIcon(x, y, true); }, X, Y, 4, 8, {0, 11}},
    {"play dim", [](int16_t x, int16_t y) { DrawPlayIcon(x, y, false); }, X, Y, 4, 8, {0, 3}},
    {"stop lit", [](int16_t x, int16_t y) { DrawStopIcon(x, y, true); }, X, Y, 7, 7, {0, 11}},
    {"stop dim", [](int16_t x, int16_t y) { DrawStopIcon(x, y, false); }, X, Y, 7, 7, {0, 3}},
    {"clear lit", [](int16_t x, int16_t y) { DrawClearIcon(x, y, true); }, X, Y, 6, 7, {0, 11}},
    {"clear dim", [](int16_t x, int16_t y) { DrawClearIcon(x, y, false); }, X, Y, 6, 7, {0, 3}},
    {"new", DrawNewIcon, X, Y, 15, 18, {0, 7, 15}},
    {"open", DrawOpenIcon, X, Y, 19, 11, {0, 2, 10, 15}},
    {"save", DrawSaveIcon, X, Y, 19, 19, {0, 7, 13, 15}},
    {"save as", DrawSaveAsIcon, X, Y, 20, 20, {0, 5, 7, 9, 15}},
    {"quit", DrawQuitIcon, X, Y, 14, 14, {0, 7, 11}},
    {"title", DrawTitleIcon, X, Y, 20, 7, {0, 10, 15}},
    {"mail", DrawMailIcon, X, Y, 16, 10, {0, 7, 9, 12, 15}},
    {"web", DrawWebIcon, X, Y, 18, 15, {0, 15}},
    {"close box raised", [](int16_t, int16_t) { DrawCloseBox(1); }, 625, 4, 9, 9, {0, 7, 15}},
    {"close box pressed", [](int16_t, int16_t) { DrawCloseBox(0); }, 625, 4, 9, 9, {0, 7, 15}},
};

// Rows of a drawn rectangle in the notation of the pictures: '.' for the background,
// otherwise the colour as a hex digit.
std::vector<std::string> Rows(int x, int y, int width, int height, uint8_t background) {
    std::vector<std::string> rows;
    for (int r = 0; r < height; ++r) {
        std::string row;
        for (int c = 0; c < width; ++c) {
            const uint8_t p = headless::Pixel(x + c, y + r);
            row += p == background ? '.' : "0123456789ABCDEF"[p];
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(IconTest, PicturesLookAsDrawnInTheirTables) {
    struct Case {
        const char* name;
        void (*draw)();
        int x, y;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"record lit", [] { DrawRecordIcon(X, Y, true); }, X, Y, {".CCC.", "CCCCC", "CCCCC", ".CCC."}},
        {"record dim", [] { DrawRecordIcon(X, Y, false); }, X, Y, {".444.", "44444", "44444", ".444."}},
        {"play lit",
         [] { DrawPlayIcon(X, Y, true); },
         X,
         Y,
         {"B...", "BB..", "BBB.", "BBBB", "BBB0", "BB0.", "B0..", "0..."}},
        {"clear dim",
         [] { DrawClearIcon(X, Y, false); },
         X,
         Y,
         {"33..33", "033330", ".0330.", ".3333.", "330033", "30..03", "0....0"}},
        {"close box raised",
         [] { DrawCloseBox(1); },
         625,
         4,
         {"FFFFFFFF0", "F77777770", "F70777070", "F77070770", "F77707770", "F77070770", "F70777070", "F77777770",
          "000000000"}},
        {"close box pressed",
         [] { DrawCloseBox(0); },
         625,
         4,
         {"00000000F", "07777777F", "07077707F", "07707077F", "07770777F", "07707077F", "07077707F", "07777777F",
          "FFFFFFFFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillScreen(Brown);
        c.draw();
        const int width = static_cast<int>(c.rows[0].size()), height = static_cast<int>(c.rows.size());
        // One pixel of margin all round: nothing is drawn beside the picture.
        std::vector<std::string> expected{std::string(width + 2, '.')};
        for (const std::string& row : c.rows) expected.push_back('.' + row + '.');
        expected.push_back(std::string(width + 2, '.'));
        EXPECT_EQ(Rows(c.x - 1, c.y - 1, width + 2, height + 2, Brown), expected);
    }
}

TEST_F(IconTest, WebIconsFirstAndLastRowsAreThreadEndsAndShadow) {
    FillScreen(Brown);
    DrawWebIcon(100, 100);
    EXPECT_EQ(Rows(100, 100, 18, 1, Brown)[0], "..F....F..........");
    EXPECT_EQ(Rows(100, 114, 18, 1, Brown)[0], ".......0......0...");
}

// Every icon fills exactly its box (the first and last rows and columns all have a
// plotted pixel), leaves the background elsewhere and in its transparent pixels,
// paints only its own colours and touches no drawing state.
TEST_F(IconTest, EveryIconDrawsOnlyInsideItsBoxInItsOwnColours) {
    for (const Icon& icon : Icons) {
        SCOPED_TRACE(icon.name);
        const int16_t x = icon.x, y = icon.y;
        std::vector<std::vector<uint8_t>> drawn;
        for (uint8_t background : {Brown, Blue}) {
            FillScreen(background);
            graph::SetColor(14);
            graph::SetFillPattern(SolidPattern, 13);
            graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
            icon.draw(x, y);
            EXPECT_EQ(graph::GetColor(), 14);
            EXPECT_EQ(graph::GetFillColor(), 13);
            EXPECT_EQ(graph::GetTextSettings().font, graph::SmallFont);
            EXPECT_EQ(graph::GetTextSettings().size, 2);
            drawn.push_back(session::Capture(x, y, x + icon.width - 1, y + icon.height - 1));
            int left = 640, right = -1, top = 480, bottom = -1;
            std::set<uint8_t> colours;
            for (int py = 0; py < 480; ++py) {
                for (int px = 0; px < 640; ++px) {
                    const uint8_t p = At(px, py);
                    if (p == background) continue;
                    left = std::min(left, px), right = std::max(right, px);
                    top = std::min(top, py), bottom = std::max(bottom, py);
                    colours.insert(p);
                }
            }
            EXPECT_EQ(left, x);
            EXPECT_EQ(top, y);
            EXPECT_EQ(right, x + icon.width - 1);
            EXPECT_EQ(bottom, y + icon.height - 1);
            if (background == Brown) {
                EXPECT_EQ(colours, icon.colours);
            }
        }
        // Over another background only the transparent pixels differ.
        for (std::size_t i = 0; i < drawn[0].size(); ++i)
            EXPECT_EQ(drawn[1][i], drawn[0][i] == Brown ? Blue : drawn[0][i]) << i;
    }
}

TEST_F(IconTest, EitherStateDrawnOverTheOtherLeavesNothingOfIt) {
    struct TwoState {
        const char* name;
        void (*draw)(int16_t, int16_t, bool);
        int width, height;
        uint8_t lit, dim;  // body colours
    };
    const TwoState icons[] = {
        {"record", DrawRecordIcon, 5, 4, 12, 4},
        {"play", DrawPlayIcon, 4, 8, 11, 3},
        {"stop", DrawStopIcon, 7, 7, 11, 3},
        {"clear", DrawClearIcon, 6, 7, 11, 3},
    };
    for (const TwoState& icon : icons) {
        SCOPED_TRACE(icon.name);
        auto look = [&] { return session::Capture(X, Y, X + icon.width - 1, Y + icon.height - 1); };
        FillScreen(Brown);
        icon.draw(X, Y, true);
        const std::vector<uint8_t> lit = look();
        FillScreen(Brown);
        icon.draw(X, Y, false);
        const std::vector<uint8_t> dim = look();
        icon.draw(X, Y, true);
        EXPECT_EQ(look(), lit) << "lit over dim";
        icon.draw(X, Y, false);
        EXPECT_EQ(look(), dim) << "dim over lit";
        for (std::size_t i = 0; i < lit.size(); ++i) {
            EXPECT_EQ(lit[i] == Brown, dim[i] == Brown) << i;
            EXPECT_EQ(lit[i] == 0, dim[i] == 0) << i;
            if (lit[i] != Brown && lit[i] != 0) {
                EXPECT_EQ(lit[i], icon.lit) << i;
                EXPECT_EQ(dim[i], icon.dim) << i;
            }
        }
    }
}

TEST_F(IconTest, WebIconAtTheStatusBarLosesItsBottomRowToTheScreenEdge) {
    FillScreen(Brown);
    DrawWebIcon(100, 300);
    const std::vector<uint8_t> shown = session::Capture(100, 300, 117, 313);
    FillScreen(Brown);
    const std::vector<uint8_t> before = WholeScreen();
    DrawWebIcon(100, 466);
    const std::vector<uint8_t> after = WholeScreen();
    EXPECT_EQ(session::Capture(100, 466, 117, 479), shown);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (x >= 100 && x <= 117 && y >= 466) continue;
            ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
        }
    }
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
