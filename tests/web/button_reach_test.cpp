// Where a tap acts: near a toolbar or transport button it presses the button at its
// nearest point; on any zone, or beyond reach, it stays where it landed.
#include <gtest/gtest.h>

#include <string>

#include "page/button_reach.h"

namespace {

struct Case {
    const char* what;
    uint16_t x, y;
    double reach;
    uint16_t wantX, wantY;
};

TEST(ButtonReach, FindsTheNearestButtonWithinReach) {
    const Case cases[] = {
        {"just below Play", 57, 449, 7, 57, 447},
        {"below Play, beyond reach", 57, 455, 7, 57, 455},
        {"between Play and Stop, nearer Stop", 100, 442, 20, 118, 442},
        {"in the toolbar band between NEW and OPEN, nearer NEW", 50, 40, 20, 41, 40},
        {"equally near NEW and OPEN: the first", 53, 40, 20, 41, 40},
        {"above the toolbar", 30, 18, 12, 30, 24},
        {"below NEW, off a corner", 44, 58, 6, 41, 54},
        {"on a piano key", 200, 230, 40, 200, 230},
        {"right of piano key 15, a zone that does nothing", 520, 230, 40, 520, 230},
        {"on the close box", 630, 8, 40, 630, 8},
        {"on SAVE AS itself", 170, 40, 20, 170, 40},
        {"in the middle of nowhere", 600, 350, 20, 600, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenPoint p = ReachForButton(c.x, c.y, c.reach);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
    }
}

}  // namespace
