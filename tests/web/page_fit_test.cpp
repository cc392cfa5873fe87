// Where the page puts its screen (backend_rules::FitPage, which page.js asks): the largest
// 4:3 area of the stage, at a whole factor where that fills 85 % of it, otherwise the
// area itself drawn in blocks and smoothed down; centred on whole device pixels.
#include <gtest/gtest.h>

#include "platform/backend_rules.h"

namespace {

struct Case {
    const char* what;
    int roomW, roomH;
    int x, y, w, h, factor;
    bool sharp;
};

TEST(PageFit, PlacesTheScreenAsThePageShowsIt) {
    const Case cases[] = {
        {"the screen's own size", 640, 480, 0, 0, 640, 480, 1, false},
        {"2x fills more than 85 % of the area", 1500, 1000, 110, 20, 1280, 960, 2, false},
        {"1x would fill a third: sharp, in blocks of 2", 1400, 955, 64, 0, 1272, 954, 2, true},
        {"the widest area 1x still fills 85 % of", 692, 519, 26, 19, 640, 480, 1, false},
        {"the next wider area: sharp", 696, 522, 0, 0, 696, 522, 2, true},
        {"the area's width cut to a multiple of 4", 1283, 2000, 1, 520, 1280, 960, 2, false},
        {"smaller than the screen: sharp, in blocks of 1", 639, 479, 1, 1, 636, 477, 1, true},
        {"a phone upright at 3x", 1170, 877, 1, 0, 1168, 876, 2, true},
        {"a phone on its side at 3x", 1800, 1170, 120, 0, 1560, 1170, 3, true},
        {"a 4K screen: 4x", 3840, 2000, 640, 40, 2560, 1920, 4, false},
        {"an empty stage: the least area, overhanging", 0, 0, -2, -2, 4, 3, 1, true},
        {"a stage narrower than the least area", 3, 100, -1, 48, 4, 3, 1, true},
    };
    for (const Case& c : cases) {
        const backend_rules::PagePlace p = backend_rules::FitPage(c.roomW, c.roomH);
        EXPECT_EQ(p.screen.x, c.x) << c.what;
        EXPECT_EQ(p.screen.y, c.y) << c.what;
        EXPECT_EQ(p.screen.w, c.w) << c.what;
        EXPECT_EQ(p.screen.h, c.h) << c.what;
        EXPECT_EQ(p.factor, c.factor) << c.what;
        EXPECT_EQ(p.sharp, c.sharp) << c.what;
    }
}

}  // namespace
