/*
 * Captures the screen under the box before drawing, and puts it back after the wait; the default
 * font stays selected.
 */
#include "screen/message_box.h"

#include "platform/graph.h"
#include "platform/services.h"
#include "screen/primitives.h"
#include "tune/clock.h"

void ShowMessage(const std::string& text) {
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
    RegionImage region = SaveRegion(230, 200, 390, 230);
    DrawPanel(230, 200, 160, 30, graph::Red, 0);
    DrawBevel(230, 200, 160, 30, true);
    DrawBevel(232, 202, 156, 26, false);
    // Centres on x 310, taking 8 pixels a character: 5 characters start at 290.
    const int16_t tx = 310 - 4 * static_cast<int16_t>(text.size());
    DrawLabel(tx, 212, 11, text);
    WaitCentis(50);
    services::MouseHide();
    RestoreRegion(230, 200, region);
}
