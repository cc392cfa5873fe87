// Stroked fonts: glyphs made of line segments on a small design grid, scaled by the
// text size and drawn through a caller-supplied line function.
#pragma once

#include <cstdint>
#include <string>

namespace graph {

constexpr uint32_t StrokeFontTag = 0x4B505446;  // tag checked by RegisterBGIfont

// The design grid: x runs right from the pen position, y runs down from the cap top.
// Capitals span rows 0..6 (baseline 6), lower case 2..6, descenders reach row 8.
constexpr int StrokeBaseline = 6;
constexpr int StrokeGridBottom = 8;

// Glyphs cover the printable ASCII characters; anything else draws nothing and
// advances like a space.
constexpr int StrokeFirstChar = 32;
constexpr int StrokeLastChar = 126;
constexpr int StrokeGlyphCount = StrokeLastChar - StrokeFirstChar + 1;

// One straight stroke, in design units. A dot has both ends equal.
struct StrokeSegment {
    uint8_t x1, y1, x2, y2;
};

// A glyph's advance (design units, spacing included) and its strokes, a run of
// `count` entries starting at `first` in the font's segment table.
struct StrokeGlyph {
    uint8_t advance;
    uint16_t first;
    uint16_t count;
};

struct StrokeFontImage {
    uint32_t tag;
    const char* name;
    const StrokeGlyph* glyphs;  // StrokeGlyphCount entries, ' ' first
    const StrokeSegment* segments;
    bool bold;             // each stroke drawn a second time one pixel to the right
    uint8_t extraAdvance;  // design units added to every advance
};

// Draws text with the top-left of its cell at (x, y) (cap top at y), each stroke a call
// to a line-drawing function; `size` is the text size passed to SetTextStyle.
using LineFunction = void (*)(int x1, int y1, int x2, int y2);
void DrawStrokeText(const StrokeFontImage& font, int16_t size, int x, int y, const std::string& text,
                    LineFunction line);
int StrokeTextWidth(const StrokeFontImage& font, int16_t size, const std::string& text);
// Cell height, descenders included.
int StrokeTextHeight(const StrokeFontImage& font, int16_t size);

}  // namespace graph
