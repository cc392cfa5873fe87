#include "platform/graphics/stroke_font.h"

namespace graph {
namespace {

// Pixels per design unit, as a count of thirds: sizes 0 and 1 draw one pixel per
// unit, size n >= 2 draws 2n/3 (size 2 gives 4/3, size 3 gives 2, size 6 gives 4).
int64_t ScaleThirds(int16_t size) { return size <= 1 ? 3 : 2 * int64_t{size}; }

// Design units to pixels, rounded to nearest. Every coordinate is measured in design
// units from the start of the text before it is scaled, so strokes that share a
// design point share a pixel and a string is as wide as the sum of its advances.
int Scaled(int64_t units, int64_t thirds) { return static_cast<int>((2 * units * thirds + 3) / 6); }

const StrokeGlyph* FindGlyph(const StrokeFontImage& font, char c) {
    const int code = static_cast<unsigned char>(c);
    if (code < StrokeFirstChar || code > StrokeLastChar) {
        return nullptr;
    }
    return &font.glyphs[code - StrokeFirstChar];
}

int64_t Advance(const StrokeFontImage& font, char c) {
    const StrokeGlyph* glyph = FindGlyph(font, c);
    if (glyph == nullptr) {
        glyph = FindGlyph(font, ' ');
    }
    return int64_t{glyph->advance} + font.extraAdvance;
}

}  // namespace

void DrawStrokeText(const StrokeFontImage& font, int16_t size, int x, int y, const std::string& text,
                    LineFunction line) {
    const int64_t thirds = ScaleThirds(size);
    int64_t pen = 0;
    for (const char c : text) {
        if (const StrokeGlyph* glyph = FindGlyph(font, c)) {
            for (int i = glyph->first; i < glyph->first + glyph->count; ++i) {
                const StrokeSegment& s = font.segments[i];
                const int x1 = x + Scaled(pen + s.x1, thirds);
                const int y1 = y + Scaled(s.y1, thirds);
                const int x2 = x + Scaled(pen + s.x2, thirds);
                const int y2 = y + Scaled(s.y2, thirds);
                line(x1, y1, x2, y2);
                if (font.bold) {
                    line(x1 + 1, y1, x2 + 1, y2);
                }
            }
        }
        pen += Advance(font, c);
    }
}

int StrokeTextWidth(const StrokeFontImage& font, int16_t size, const std::string& text) {
    int64_t units = 0;
    for (const char c : text) {
        units += Advance(font, c);
    }
    return Scaled(units, ScaleThirds(size));
}

// The bold copy only widens strokes, so every font shares the grid's height.
int StrokeTextHeight(const StrokeFontImage&, int16_t size) { return Scaled(StrokeGridBottom, ScaleThirds(size)) + 1; }

}  // namespace graph
