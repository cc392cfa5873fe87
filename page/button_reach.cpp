/*
 * Moves a tap that misses the screen's zones onto a button close by, and leaves other taps where
 * they fell. OnAnyZone is asked first; only then is the tap measured against the toolbar and
 * transport rectangles.
 */
#include "page/button_reach.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "screen/layout.h"

namespace {

// The first band of rows that holds y decides alone, so a tap between two toolbar buttons is on no
// zone and can still reach one.
bool OnAnyZone(uint16_t x, uint16_t y) {
    if (PianoRows.Holds(y)) return PianoColumns.Holds(x);
    if (CloseBoxRows.Holds(y)) return CloseBoxColumns.Holds(x);
    if (ToolbarRows.Holds(y))
        return std::any_of(std::begin(ToolbarButtons), std::end(ToolbarButtons), [x](Span s) { return s.Holds(x); });
    if (TransportRows.Holds(y))
        return std::any_of(std::begin(TransportButtons), std::end(TransportButtons),
                           [x](const TransportButton& b) { return b.columns.Holds(x); });
    return false;
}

uint16_t Nearest(Span span, uint16_t v) { return std::clamp(v, span.first, span.last); }

}  // namespace

ScreenPoint ReachForButton(uint16_t x, uint16_t y, double reach) {
    if (OnAnyZone(x, y)) return {x, y};
    ScreenPoint best{x, y};
    bool found = false;
    double bestDistance = 0;
    // Of two buttons equally near, the first in the toolbar's or the bar's order.
    const auto consider = [&](Span columns, Span rows) {
        // Clamping each axis separately gives the rectangle's closest point: for columns 10..20
        // and rows 30..40, a tap at (23, 44) gives (20, 40), 5 pixels away.
        const ScreenPoint p{Nearest(columns, x), Nearest(rows, y)};
        const double distance = std::hypot(double(p.x) - x, double(p.y) - y);
        if (distance > reach || (found && distance >= bestDistance)) return;
        best = p;
        bestDistance = distance;
        found = true;
    };
    for (Span columns : ToolbarButtons) consider(columns, ToolbarRows);
    for (const TransportButton& button : TransportButtons) consider(button.columns, TransportRows);
    return best;
}
