// The two stroked fonts' images: the small font ("LITT") and the gothic font ("GOTH"),
// which is the same artwork drawn bold. stroke_font.cpp draws them.
//
// Each glyph is written as {character, advance, strokes}: polylines separated by '|',
// points "x,y" in design units with y down from the cap top (see stroke_font.h). A
// polyline of one point is a dot. The table is parsed and checked at compile time:
// every point must lie on the grid and leave the last column of the advance empty,
// so neighbouring glyphs never touch.
#include <array>
#include <cstddef>

#include "platform/graph.h"
#include "platform/graphics/stroke_font.h"

namespace graph {
namespace {

struct GlyphSource {
    char ch;
    uint8_t advance;
    const char* strokes;
};

constexpr GlyphSource Glyphs[StrokeGlyphCount] = {
    {' ', 4, ""},
    {'!', 2, "0,0 0,4 | 0,6"},
    {'"', 4, "0,0 0,1 | 2,0 2,1"},
    {'#', 6, "1,1 1,5 | 3,1 3,5 | 0,2 4,2 | 0,4 4,4"},
    {'$', 6, "4,1 1,1 0,2 1,3 3,3 4,4 3,5 0,5 | 2,0 2,6"},
    {'%', 6, "0,6 4,0 | 0,0 1,0 1,1 0,1 0,0 | 3,5 4,5 4,6 3,6 3,5"},
    {'&', 6, "4,6 1,3 1,1 2,0 3,1 3,2 0,4 0,5 1,6 2,6 4,4"},
    {'\'', 2, "0,0 0,1"},
    {'(', 3, "1,0 0,1 0,5 1,6"},
    {')', 3, "0,0 1,1 1,5 0,6"},
    {'*', 6, "2,1 2,5 | 0,2 4,4 | 0,4 4,2"},
    {'+', 6, "2,1 2,5 | 0,3 4,3"},
    {',', 3, "1,5 1,6 0,7"},
    {'-', 5, "0,3 3,3"},
    {'.', 2, "0,6"},
    {'/', 5, "0,6 3,0"},
    {'0', 5, "1,0 2,0 3,1 3,5 2,6 1,6 0,5 0,1 1,0"},
    {'1', 5, "1,1 2,0 2,6 | 1,6 3,6"},
    {'2', 5, "0,1 1,0 2,0 3,1 3,2 0,5 0,6 3,6"},
    {'3', 5, "0,1 1,0 2,0 3,1 3,2 2,3 3,4 3,5 2,6 1,6 0,5 | 1,3 2,3"},
    {'4', 5, "2,6 2,0 0,2 0,4 3,4"},
    {'5', 5, "3,0 0,0 0,2 2,2 3,3 3,5 2,6 1,6 0,5"},
    {'6', 5, "3,1 2,0 1,0 0,1 0,5 1,6 2,6 3,5 3,4 2,3 0,3"},
    {'7', 5, "0,0 3,0 3,2 1,4 1,6"},
    {'8', 5, "1,0 2,0 3,1 3,2 2,3 1,3 0,4 0,5 1,6 2,6 3,5 3,4 2,3 | 1,3 0,2 0,1 1,0"},
    {'9', 5, "0,5 1,6 2,6 3,5 3,1 2,0 1,0 0,1 0,2 1,3 3,3"},
    {':', 2, "0,2 | 0,6"},
    {';', 3, "1,2 | 1,5 1,6 0,7"},
    {'<', 4, "2,1 0,3 2,5"},
    {'=', 5, "0,2 3,2 | 0,4 3,4"},
    {'>', 4, "0,1 2,3 0,5"},
    {'?', 5, "0,1 1,0 2,0 3,1 3,2 1,4 | 1,6"},
    {'@', 6, "4,4 4,1 3,0 1,0 0,1 0,5 1,6 3,6 | 4,2 2,2 2,4 4,4"},
    {'A', 6, "0,6 0,2 2,0 4,2 4,6 | 0,4 4,4"},
    {'B', 5, "0,0 0,6 2,6 3,5 3,4 2,3 0,3 | 0,0 2,0 3,1 3,2 2,3"},
    {'C', 5, "3,1 2,0 1,0 0,1 0,5 1,6 2,6 3,5"},
    {'D', 5, "0,0 0,6 2,6 3,5 3,1 2,0 0,0"},
    {'E', 5, "3,0 0,0 0,6 3,6 | 0,3 2,3"},
    {'F', 5, "3,0 0,0 0,6 | 0,3 2,3"},
    {'G', 5, "3,1 2,0 1,0 0,1 0,5 1,6 2,6 3,5 3,3 2,3"},
    {'H', 5, "0,0 0,6 | 3,0 3,6 | 0,3 3,3"},
    {'I', 4, "0,0 2,0 | 1,0 1,6 | 0,6 2,6"},
    {'J', 5, "3,0 3,5 2,6 1,6 0,5 0,4"},
    {'K', 5, "0,0 0,6 | 3,0 0,3 3,6"},
    {'L', 5, "0,0 0,6 3,6"},
    {'M', 6, "0,6 0,0 2,2 4,0 4,6"},
    {'N', 6, "0,6 0,0 | 1,2 3,4 | 4,0 4,6"},
    {'O', 6, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
    {'P', 5, "0,6 0,0 2,0 3,1 3,2 2,3 0,3"},
    {'Q', 6, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0 | 2,4 4,6"},
    {'R', 5, "0,6 0,0 2,0 3,1 3,2 2,3 0,3 | 1,3 3,5 3,6"},
    {'S', 5, "3,1 2,0 1,0 0,1 0,2 1,3 2,3 3,4 3,5 2,6 1,6 0,5"},
    {'T', 6, "0,0 4,0 | 2,0 2,6"},
    {'U', 5, "0,0 0,5 1,6 2,6 3,5 3,0"},
    {'V', 6, "0,0 0,2 2,6 | 4,0 4,2 2,6"},
    {'W', 6, "0,0 0,6 2,4 4,6 4,0"},
    {'X', 6, "0,0 0,1 4,5 4,6 | 4,0 4,1 0,5 0,6"},
    {'Y', 6, "0,0 0,1 2,3 2,6 | 4,0 4,1 2,3"},
    {'Z', 6, "0,0 4,0 4,1 0,5 0,6 4,6"},
    {'[', 3, "1,0 0,0 0,6 1,6"},
    {'\\', 5, "0,0 3,6"},
    {']', 3, "0,0 1,0 1,6 0,6"},
    {'^', 6, "0,2 2,0 4,2"},
    {'_', 5, "0,8 3,8"},
    {'`', 3, "0,0 1,1"},
    {'a', 5, "1,2 2,2 3,3 3,6 | 3,4 1,4 0,5 1,6 3,6"},
    {'b', 5, "0,0 0,6 2,6 3,5 3,3 2,2 1,2 0,3"},
    {'c', 5, "3,2 1,2 0,3 0,5 1,6 3,6"},
    {'d', 5, "3,0 3,6 1,6 0,5 0,3 1,2 3,2"},
    {'e', 5, "0,4 3,4 3,3 2,2 1,2 0,3 0,5 1,6 3,6"},
    {'f', 4, "1,6 1,1 2,0 | 0,2 2,2"},
    {'g', 5, "3,2 3,7 2,8 0,8 | 3,2 1,2 0,3 0,5 1,6 3,6"},
    {'h', 5, "0,0 0,6 | 0,3 1,2 2,2 3,3 3,6"},
    {'i', 2, "0,2 0,6 | 0,0"},
    {'j', 4, "2,2 2,7 1,8 0,8 | 2,0"},
    {'k', 4, "0,0 0,6 | 2,2 0,4 2,6"},
    {'l', 2, "0,0 0,6"},
    {'m', 6, "0,2 0,6 | 0,3 1,2 2,3 2,6 | 2,3 3,2 4,3 4,6"},
    {'n', 5, "0,2 0,6 | 0,3 1,2 2,2 3,3 3,6"},
    {'o', 5, "1,2 2,2 3,3 3,5 2,6 1,6 0,5 0,3 1,2"},
    {'p', 5, "0,2 0,8 | 0,2 2,2 3,3 3,5 2,6 0,6"},
    {'q', 5, "3,2 3,8 | 3,2 1,2 0,3 0,5 1,6 3,6"},
    {'r', 5, "0,2 0,6 | 0,4 2,2 3,2"},
    {'s', 5, "3,2 1,2 0,3 1,4 2,4 3,5 2,6 0,6"},
    {'t', 4, "1,1 1,5 2,6 | 0,2 2,2"},
    {'u', 5, "0,2 0,5 1,6 2,6 3,5 | 3,2 3,6"},
    {'v', 6, "0,2 2,6 | 4,2 2,6"},
    {'w', 6, "0,2 0,5 1,6 2,5 3,6 4,5 4,2 | 2,3 2,5"},
    {'x', 6, "0,2 4,6 | 4,2 0,6"},
    {'y', 5, "0,2 0,5 1,6 3,6 | 3,2 3,7 2,8 0,8"},
    {'z', 6, "0,2 4,2 0,6 4,6"},
    {'{', 4, "2,0 1,1 1,2 0,3 1,4 1,5 2,6"},
    {'|', 2, "0,0 0,8"},
    {'}', 4, "0,0 1,1 1,2 2,3 1,4 1,5 0,6"},
    {'~', 6, "0,2 1,1 2,2 3,3 4,2"},
};

// Reads one glyph's notation from left to right. Anything malformed or off the grid
// reaches a throw, which stops compilation with the reason in the diagnostic.
struct NotationReader {
    const char* p;

    consteval void SkipSpaces() {
        while (*p == ' ') {
            ++p;
        }
    }
    consteval bool AtPolylineEnd() const { return *p == '\0' || *p == '|'; }
    consteval int Number() {
        if (*p < '0' || *p > '9') {
            throw "expected a digit";
        }
        int value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p++ - '0');
        }
        return value;
    }
    // The next "x,y", on the grid of a glyph `advance` units wide.
    consteval void Point(int advance, uint8_t& x, uint8_t& y) {
        const int px = Number();
        if (*p++ != ',') {
            throw "expected ',' between x and y";
        }
        const int py = Number();
        if (px > advance - 2 || py > StrokeGridBottom) {
            throw "point off the grid";
        }
        if (*p != ' ' && !AtPolylineEnd()) {
            throw "points must be separated by spaces";
        }
        SkipSpaces();
        x = static_cast<uint8_t>(px);
        y = static_cast<uint8_t>(py);
    }
};

// One polyline: a stroke from each point to the next; a lone point is a dot.
template <typename Emit>
consteval void ParsePolyline(NotationReader& reader, int advance, Emit emit) {
    int points = 0;
    StrokeSegment segment{};
    while (!reader.AtPolylineEnd()) {
        segment.x1 = segment.x2;
        segment.y1 = segment.y2;
        reader.Point(advance, segment.x2, segment.y2);
        if (points++ > 0) {
            emit(segment);
        }
    }
    if (points == 0) {
        throw "empty polyline";
    }
    if (points == 1) {
        segment.x1 = segment.x2;
        segment.y1 = segment.y2;
        emit(segment);
    }
}

// Walks one glyph's notation, polylines separated by '|', handing each stroke to `emit`.
template <typename Emit>
consteval void ParseGlyph(const GlyphSource& glyph, Emit emit) {
    NotationReader reader{glyph.strokes};
    reader.SkipSpaces();
    while (*reader.p != '\0') {
        ParsePolyline(reader, glyph.advance, emit);
        if (*reader.p == '|') {
            ++reader.p;
            reader.SkipSpaces();
            if (*reader.p == '\0') {
                throw "empty polyline";
            }
        }
    }
}

consteval std::size_t CountSegments(const GlyphSource (&glyphs)[StrokeGlyphCount]) {
    std::size_t count = 0;
    for (const GlyphSource& glyph : glyphs) {
        ParseGlyph(glyph, [&count](const StrokeSegment&) { ++count; });
    }
    return count;
}

template <std::size_t SegmentCount>
struct CompiledFont {
    std::array<StrokeGlyph, StrokeGlyphCount> glyphs;
    std::array<StrokeSegment, SegmentCount> segments;
};

template <std::size_t SegmentCount>
consteval CompiledFont<SegmentCount> Compile(const GlyphSource (&glyphs)[StrokeGlyphCount]) {
    CompiledFont<SegmentCount> font{};
    std::size_t used = 0;
    for (int i = 0; i < StrokeGlyphCount; ++i) {
        const GlyphSource& source = glyphs[i];
        if (static_cast<unsigned char>(source.ch) != StrokeFirstChar + i) {
            throw "glyphs must run from ' ' to '~' in order";
        }
        if (source.advance < 1) {
            throw "advance must be positive";
        }
        const std::size_t first = used;
        ParseGlyph(source, [&](const StrokeSegment& segment) { font.segments[used++] = segment; });
        font.glyphs[i] = {source.advance, static_cast<uint16_t>(first), static_cast<uint16_t>(used - first)};
    }
    return font;
}

constexpr auto Compiled = Compile<CountSegments(Glyphs)>(Glyphs);

constexpr StrokeFontImage SmallFontImage{StrokeFontTag, "LITT", Compiled.glyphs.data(), Compiled.segments.data(),
                                         false,         0};

// One extra unit per glyph keeps the widened strokes off the next glyph.
constexpr StrokeFontImage GothicFontImage{StrokeFontTag, "GOTH", Compiled.glyphs.data(), Compiled.segments.data(),
                                          true,          1};

}  // namespace

const StrokeFontImage& SmallStrokeFont() { return SmallFontImage; }

const StrokeFontImage& GothicStrokeFont() { return GothicFontImage; }

}  // namespace graph
