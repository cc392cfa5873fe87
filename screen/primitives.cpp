/*
 * Draws shapes and text through graph, and carries screen rectangles to the heap and back. Colour,
 * fill pattern and text style are shared graph state, left as the last call set them. A capture
 * belongs to the caller from SaveRegion until RestoreRegion frees it.
 */
#include "screen/primitives.h"

#include "platform/heap.h"
#include "platform/program_exit.h"

const graph::FillPattern& SolidPattern = graph::SolidFill;
uint16_t SavedImageSize;

namespace {
// The exit code of a heap overflow.
constexpr int HeapOverflowExitCode = 203;

// `d` insets all four sides: x 10, w 20, d 3 puts the uprights at 13 and 27.
void FourLines(int16_t x, int16_t y, int16_t w, int16_t h, int16_t d) {
    graph::Line(x + d, y + d, x + w - d, y + d);
    graph::Line(x + d, y + h - d, x + w - d, y + h - d);
    graph::Line(x + d, y + d, x + d, y + h - d);
    graph::Line(x + w - d, y + d, x + w - d, y + h - d);
}
}  // namespace

RegionImage SaveRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const uint16_t size = graph::ImageSize(x1, y1, x2, y2);
    SavedImageSize = size;
    RegionImage block = platform::GetHeapBlock(size);
    // A zero size ends the program just as a failed allocation does.
    if (!block || size == 0) platform::HaltProgram(HeapOverflowExitCode);
    graph::GetImage(x1, y1, x2, y2, block.get());
    return block;
}

void RestoreRegion(int16_t x, int16_t y, RegionImage& region) {
    graph::PutImage(x, y, region.get(), 0);
    // Leaves the caller's pointer null, so a capture can be put back only once.
    region.reset();
}

void DrawPanel(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, int16_t frames) {
    graph::SetFillPattern(SolidPattern, static_cast<uint8_t>(colour));
    graph::Bar(x, y, x + w, y + h);
    // Insets run 3, 5, 7; the lines take the current drawing colour, as `colour` only sets the
    // fill.
    for (int16_t k = 0; k < frames; ++k) FourLines(x, y, w, h, static_cast<int16_t>(3 + 2 * k));
}

void DrawFieldBox(int16_t x, int16_t y, int16_t w, int16_t h, const std::string& text) {
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    graph::SetFillPattern(SolidPattern, graph::LightGrey);
    graph::Bar(x, y, x + w, y + h + 1);
    DrawBevel(x + 1, y + 1, w - 2, h - 1, false);
    // Half of 6 pixels a character: x 160, w 400 and 10 characters give 330.
    const int16_t tx = x + w / 2 - 3 * static_cast<int16_t>(text.size());
    const int16_t ty = y + h / 2 - 5;
    graph::SetColor(graph::Black);
    graph::OutTextXY(tx, ty, text);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
}

void DrawBevel(int16_t x, int16_t y, int16_t w, int16_t h, bool raised) {
    const uint8_t first = raised ? 15 : 0;
    const uint8_t second = raised ? 0 : 15;
    graph::SetColor(first);
    graph::Line(x, y, x + w, y);
    graph::Line(x, y, x, y + h);
    // Drawn last, so the second colour takes the top right and bottom left corners.
    graph::SetColor(second);
    graph::Line(x, y + h, x + w, y + h);
    graph::Line(x + w, y, x + w, y + h);
}

void DrawLabel(int16_t x, int16_t y, int16_t colour, const std::string& text) {
    // The black shadow goes first so that the coloured text covers it where they overlap.
    graph::SetColor(graph::Black);
    graph::OutTextXY(x - 1, y + 1, text);
    graph::SetColor(static_cast<uint8_t>(colour));
    graph::OutTextXY(x, y, text);
}

void DrawFrames(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, int16_t count) {
    graph::SetColor(static_cast<uint8_t>(colour));
    // Insets 0, 2, 4 leave a one-pixel gap between frames.
    for (int16_t k = 0; k < count; ++k) FourLines(x, y, w, h, static_cast<int16_t>(2 * k));
}
