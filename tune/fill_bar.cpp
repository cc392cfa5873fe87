/*
 * Draws the fill bar, where one pixel column stands for three events, so a full table of 600
 * reaches 200.
 */
#include "tune/fill_bar.h"

#include "platform/graph.h"
#include "screen/layout.h"
#include "screen/primitives.h"
#include "tune/note_table.h"

void DrawProgress(int16_t n) {
    if (n == 0) {
        DrawPanel(FillBarX, FillBarY, FillBarWidth, FillBarHeight, graph::LightGrey, 0);
        return;
    }
    // Two adjoining columns: n = 5 paints offsets 5 and 6.
    graph::Line(FillBarX + n, FillRowsTop, FillBarX + n, FillRowsBottom);
    graph::Line(FillBarX + 1 + n, FillRowsTop, FillBarX + 1 + n, FillRowsBottom);
}

void DrawExtent() {
    DrawPanel(FillBarX + 1, FillRowsTop, static_cast<int16_t>(NoteCount / 3), FillRowsBottom - FillRowsTop, 1, 0);
}
