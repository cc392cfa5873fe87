/*
 * Paints the icon in layers straight onto the graphics screen, the title bar first and the keys
 * below it, so graphics mode must already be running.
 */
#include "desktop/app_icon.h"

#include "platform/graph.h"
#include "screen/icons.h"
#include "screen/primitives.h"

namespace {

constexpr int16_t Last = AppIconSize - 1;
constexpr int16_t TitleBarBottom = 8;
constexpr int16_t KeyWidth = 4;

}  // namespace

void DrawAppIcon(int16_t x, int16_t y) {
    graph::SetFillPattern(SolidPattern, graph::Magenta);
    graph::Bar(x, y, x + Last, y + TitleBarBottom);
    // Shifted left by two, the bell and its inner arcs fill the title bar's width.
    DrawTitleIcon(static_cast<int16_t>(x - 2), static_cast<int16_t>(y + 1));
    DrawFrames(x, y, Last, TitleBarBottom, graph::LightGrey, 1);
    const int16_t keysTop = static_cast<int16_t>(y + TitleBarBottom + 1);
    // Sizes here are offsets to the last pixel: 15 - 8 - 1 = 6 takes the panel from row 9 to row
    // 15, the icon's last.
    DrawPanel(x, keysTop, Last, static_cast<int16_t>(Last - TitleBarBottom - 1), graph::LightGrey, 0);
    for (int16_t k = 0; k < AppIconSize / KeyWidth; ++k)
        DrawBevel(static_cast<int16_t>(x + KeyWidth * k), keysTop, KeyWidth - 1,
                  static_cast<int16_t>(Last - TitleBarBottom - 1), true);
}
