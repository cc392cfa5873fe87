// Window size, letterbox and high-DPI factor to screen pixels.
#include <gtest/gtest.h>

#include "platform/sdl/viewport.h"

namespace {

// The smaller of the two whole quotients by the 640x480 screen decides: 1920x1040 holds 3 across
// but only 2 down, so the scale is 2.
TEST(Viewport, StartingScaleIsTheLargestWholeFactorThatFits) {
    EXPECT_EQ(backend_rules::WholeScale(1024, 768), 1);
    EXPECT_EQ(backend_rules::WholeScale(1920, 1040), 2);
    EXPECT_EQ(backend_rules::WholeScale(2560, 1440), 3);
    EXPECT_EQ(backend_rules::WholeScale(3840, 2110), 4);
    // One pixel short of 2x in width, so the ample height does not help.
    EXPECT_EQ(backend_rules::WholeScale(1279, 2000), 1);
    EXPECT_EQ(backend_rules::WholeScale(600, 400), 1);  // smaller than the screen: still 1x
}

// EXPECT rather than ASSERT, so a wrong rectangle shows all of its wrong fields in one run.
void ExpectViewport(const sdl::Viewport& v, int x, int y, int w, int h) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.w, w);
    EXPECT_EQ(v.h, h);
}

// Half of the space left over goes on each side: 1000x600 leaves 360 across and 120 down around a
// 1x screen, which therefore starts at (180, 60).
TEST(Viewport, ScreenIsCentredAtAWholeScaleWhenOneFits) {
    ExpectViewport(backend_rules::FitScreen(640, 480), 0, 0, 640, 480);
    ExpectViewport(backend_rules::FitScreen(1280, 960), 0, 0, 1280, 960);
    ExpectViewport(backend_rules::FitScreen(1000, 600), 180, 60, 640, 480);
    ExpectViewport(backend_rules::FitScreen(1920, 1080), 320, 60, 1280, 960);
    ExpectViewport(backend_rules::FitScreen(700, 2000), 30, 760, 640, 480);
}

// Below 1x the scale is no longer whole: the tighter side fills the window and the other follows
// it at 4:3.
TEST(Viewport, SmallerWindowShrinksTheScreenKeepingItsAspect) {
    ExpectViewport(backend_rules::FitScreen(320, 480), 0, 120, 320, 240);
    // Fractions are dropped: 639 * 480 / 640 = 479.25 gives a height of 479, and (1000 - 479) / 2
    // = 260.5 a top of 260.
    ExpectViewport(backend_rules::FitScreen(639, 1000), 0, 260, 639, 479);
    ExpectViewport(backend_rules::FitScreen(0, 0), 0, 0, 0, 0);
}

// A position in window points and the screen pixel expected for it. Points and output pixels
// differ on a high-DPI display.
struct Probe {
    int wx, wy;
    int sx, sy;
};

void ExpectMapping(const sdl::Geometry& g, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
        const sdl::ScreenPoint s = sdl::WindowToScreen(g, p.wx, p.wy);
        EXPECT_EQ(s.x, p.sx) << "window " << p.wx << "," << p.wy;
        EXPECT_EQ(s.y, p.sy) << "window " << p.wx << "," << p.wy;
    }
}

// Positions outside clamp to the nearest edge: (640, 480), one past the last pixel on both axes,
// gives (639, 479).
TEST(Viewport, WindowPositionsMapToThePixelUnderThem) {
    SCOPED_TRACE("1x");
    ExpectMapping(sdl::MakeGeometry(640, 480, 640, 480),
                  {{0, 0, 0, 0}, {100, 200, 100, 200}, {639, 479, 639, 479}, {-5, -1, 0, 0}, {640, 480, 639, 479}});
}

// Halves round down, so window pixels 0 and 1 both give screen pixel 0, and 201 gives 100.
TEST(Viewport, TwiceTheSize) {
    ExpectMapping(sdl::MakeGeometry(1280, 960, 1280, 960),
                  {{0, 0, 0, 0}, {1, 1, 0, 0}, {201, 400, 100, 200}, {1279, 959, 639, 479}, {5000, 5000, 639, 479}});
}

// Each axis clamps by itself: (0, 599) lies left of the screen and below it, and so gives the
// bottom left pixel.
TEST(Viewport, LetterboxedWindow) {
    // 1x screen at (180, 60); the bars clamp to the nearest edge.
    ExpectMapping(sdl::MakeGeometry(1000, 600, 1000, 600), {{180, 60, 0, 0},
                                                            {179, 59, 0, 0},
                                                            {0, 599, 0, 479},
                                                            {500, 300, 320, 240},
                                                            {819, 539, 639, 479},
                                                            {820, 540, 639, 479},
                                                            {999, 0, 639, 0}});
    // 2x screen at (320, 60) in a full-screen 1920x1080.
    ExpectMapping(sdl::MakeGeometry(1920, 1080, 1920, 1080),
                  {{320, 60, 0, 0}, {321, 61, 0, 0}, {322, 62, 1, 1}, {1599, 1019, 639, 479}});
}

// Point (130, 110) is output pixel (260, 220); less the screen's origin (160, 20) that is (100,
// 200), which 2x halves to (50, 100).
TEST(Viewport, HighDpiOutputHasMorePixelsThanTheWindowHasPoints) {
    // 640x480 points drawn as 1280x960 pixels: a point is still a screen pixel.
    ExpectMapping(sdl::MakeGeometry(640, 480, 1280, 960), {{0, 0, 0, 0}, {100, 200, 100, 200}, {639, 479, 639, 479}});
    // 800x500 points, 1600x1000 pixels: 2x screen at pixel (160, 20), point (80, 10).
    ExpectMapping(sdl::MakeGeometry(800, 500, 1600, 1000),
                  {{80, 10, 0, 0}, {79, 9, 0, 0}, {130, 110, 50, 100}, {719, 489, 639, 479}, {799, 499, 639, 479}});
}

// Of the two screen pixels under a window pixel the second is expected, as if taken at its centre:
// (160 + 0.5) * 2 = 321.
TEST(Viewport, ShrunkScreen) {
    // 320x240 window: each window pixel covers two screen pixels.
    ExpectMapping(sdl::MakeGeometry(320, 240, 320, 240), {{0, 0, 1, 1}, {160, 120, 321, 241}, {319, 239, 639, 479}});
    // A window with no area maps everything to the corner.
    ExpectMapping(sdl::MakeGeometry(0, 0, 0, 0), {{10, 10, 0, 0}});
}

// WindowToScreen clamps, so its result cannot tell a bar from an edge pixel; OnScreen has to. The
// far edges are exclusive: at 1x from 180 the last column is 180 + 640 - 1 = 819, and 820 is
// already bar. A window with no area has no position on the screen, not even the (0, 0) that the
// mapping gives.
TEST(Viewport, OnlyPositionsOverTheScreenAreOnIt) {
    struct Case {
        sdl::Geometry g;
        int wx, wy;
        bool on;
    };
    const sdl::Geometry letterboxed = sdl::MakeGeometry(1000, 600, 1000, 600);  // 1x at (180, 60)
    // The last column on the screen is point 719: point 720 is pixel 1440, which is 160 + 1280,
    // the first one past it.
    const sdl::Geometry highDpi = sdl::MakeGeometry(800, 500, 1600, 1000);      // 2x at point (80, 10)
    const Case cases[] = {
        {letterboxed, 180, 60, true},
        {letterboxed, 819, 539, true},
        {letterboxed, 500, 300, true},
        {letterboxed, 179, 300, false},
        {letterboxed, 820, 300, false},
        {letterboxed, 500, 59, false},
        {letterboxed, 500, 540, false},
        {letterboxed, -1, 300, false},
        {letterboxed, 1000, 300, false},
        {highDpi, 80, 10, true},
        {highDpi, 79, 10, false},
        {highDpi, 719, 489, true},
        {highDpi, 720, 489, false},
        {sdl::MakeGeometry(640, 480, 640, 480), 639, 479, true},
        {sdl::MakeGeometry(0, 0, 0, 0), 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl::OnScreen(c.g, c.wx, c.wy), c.on)
            << c.g.windowW << "x" << c.g.windowH << " window, position " << c.wx << "," << c.wy;
}

}  // namespace
