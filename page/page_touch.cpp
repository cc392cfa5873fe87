// The page's touch input asks here where a tap acts (page.js, through controls.js).
#include "page/button_reach.h"

// x in bits 0..9, y in bits 10..18, as the page's pointer state packs them.
extern "C" int PageReachForButton(int x, int y, double reach) {
    const ScreenPoint p = ReachForButton(static_cast<uint16_t>(x), static_cast<uint16_t>(y), reach);
    return p.x | (p.y << 10);
}
