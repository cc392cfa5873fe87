#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>

#include "platform/graphics/font8x8.h"

namespace {

using graph::Font8x8;
using graph::Glyph8x8;

int Pixels(const Glyph8x8& g) {
    int n = 0;
    for (uint8_t row : g) n += std::popcount(row);
    return n;
}

// A column read top to bottom as a byte, bit 7 the top row, so edge columns compare
// with edge rows directly.
uint8_t Column(const Glyph8x8& g, int c) {
    uint8_t bits = 0;
    for (int r = 0; r < 8; ++r)
        if (g[r] & (0x80 >> c)) bits = static_cast<uint8_t>(bits | (0x80 >> r));
    return bits;
}

TEST(Font8x8Test, BlocksAndShadesTileTheirCells) {
    const auto& font = Font8x8();
    const struct {
        int code;
        Glyph8x8 rows;
    } blocks[] = {
        {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {220, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
        {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {223, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& b : blocks) EXPECT_EQ(font[b.code], b.rows) << b.code;

    // Shades repeat every two rows with the same count in each row, so a run of them
    // reads as an even tone with no seams between cells.
    const struct {
        int code;
        int pixels;
    } shades[] = {{176, 16}, {177, 32}, {178, 48}};
    for (const auto& s : shades) {
        const Glyph8x8& g = font[s.code];
        EXPECT_EQ(Pixels(g), s.pixels) << s.code;
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(std::popcount(g[r]), s.pixels / 8) << s.code << " row " << r;
            EXPECT_EQ(g[r], g[r % 2]) << s.code << " row " << r;
        }
    }
    EXPECT_EQ(font[177][0] ^ font[177][1], 0xFF);
    EXPECT_TRUE(font[177][0] == 0xAA || font[177][0] == 0x55) << int(font[177][0]);
}

TEST(Font8x8Test, TextGlyphsAreDistinctAndKeepTheirPlaceInTheCell) {
    const auto& font = Font8x8();
    for (int blank : {0x00, 0x20, 0xFF}) EXPECT_EQ(Pixels(font[blank]), 0) << blank;

    // The text cursor: a bar along the bottom row and nothing above it.
    const Glyph8x8& underscore = font['_'];
    for (int r = 0; r < 7; ++r) EXPECT_EQ(underscore[r], 0) << r;
    EXPECT_GE(std::popcount(underscore[7]), 7);

    const Glyph8x8& minus = font['-'];
    for (int r = 0; r < 8; ++r)
        if (r != 3) {
            EXPECT_EQ(minus[r], 0) << r;
        }
    EXPECT_EQ(minus[3] & 0x7E, 0x7E);

    std::map<Glyph8x8, int> seen;
    for (int c = 33; c <= 126; ++c) {
        EXPECT_GT(Pixels(font[c]), 0) << char(c);
        const auto [it, fresh] = seen.emplace(font[c], c);
        EXPECT_TRUE(fresh) << char(c) << " looks like " << char(it->second);
    }

    // The clear right column keeps neighbours apart; capitals and digits also leave
    // the bottom row to the descenders.
    for (int c = 33; c <= 126; ++c) {
        const bool upper = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool lower = c >= 'a' && c <= 'z';
        if (!upper && !lower) continue;
        EXPECT_EQ(Column(font[c], 7), 0) << char(c);
        if (upper) {
            EXPECT_EQ(font[c][7], 0) << char(c);
        }
    }
}

// Where a glyph's lines cross each edge: a single line on row/column 3, a double on 2
// and 4. Equal marks on facing edges are what make neighbouring cells join up.
constexpr uint8_t NoBits = 0x00;
constexpr uint8_t SingleBit = 0x80 >> 3;
constexpr uint8_t TwoBits = (0x80 >> 2) | (0x80 >> 4);

TEST(Font8x8Test, BoxDrawingLinesCrossTheCellEdgesOnTheSharedRowsAndColumns) {
    const auto& font = Font8x8();
    const uint8_t o = NoBits, s = SingleBit, d = TwoBits;
    const struct {
        int code;
        uint8_t up, down, left, right;
        // clang-format off
    } boxes[] = {
        {0xB3, s, s, o, o}, {0xB4, s, s, s, o}, {0xB5, s, s, d, o}, {0xB6, d, d, s, o},
        {0xB7, o, d, s, o}, {0xB8, o, s, d, o}, {0xB9, d, d, d, o}, {0xBA, d, d, o, o},
        {0xBB, o, d, d, o}, {0xBC, d, o, d, o}, {0xBD, d, o, s, o}, {0xBE, s, o, d, o},
        {0xBF, o, s, s, o}, {0xC0, s, o, o, s}, {0xC1, s, o, s, s}, {0xC2, o, s, s, s},
        {0xC3, s, s, o, s}, {0xC4, o, o, s, s}, {0xC5, s, s, s, s}, {0xC6, s, s, o, d},
        {0xC7, d, d, o, s}, {0xC8, d, o, o, d}, {0xC9, o, d, o, d}, {0xCA, d, o, d, d},
        {0xCB, o, d, d, d}, {0xCC, d, d, o, d}, {0xCD, o, o, d, d}, {0xCE, d, d, d, d},
        {0xCF, s, o, d, d}, {0xD0, d, o, s, s}, {0xD1, o, s, d, d}, {0xD2, o, d, s, s},
        {0xD3, d, o, o, s}, {0xD4, s, o, o, d}, {0xD5, o, s, o, d}, {0xD6, o, d, o, s},
        {0xD7, d, d, s, s}, {0xD8, s, s, d, d}, {0xD9, s, o, s, o}, {0xDA, o, s, o, s},
    };
    // clang-format on
    for (const auto& b : boxes) {
        const Glyph8x8& g = font[b.code];
        EXPECT_EQ(g[0], b.up) << std::hex << b.code;
        EXPECT_EQ(g[7], b.down) << std::hex << b.code;
        EXPECT_EQ(Column(g, 0), b.left) << std::hex << b.code;
        EXPECT_EQ(Column(g, 7), b.right) << std::hex << b.code;
    }
}

}  // namespace
