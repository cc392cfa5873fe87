// Where the 640x480 screen sits in the window, and which screen pixel lies under a
// window position. Pure arithmetic, so every window size can be checked without one.
#pragma once

#include "platform/backend_rules.h"

namespace sdl {

// Where the screen sits in the output (backend_rules::FitScreen).
using Viewport = backend_rules::ScreenPlace;

// The window in its two units: window coordinates (what mouse events use) and output
// pixels (what the renderer draws; more of them on a high-DPI display).
struct Geometry {
    int windowW, windowH;
    int outputW, outputH;
    Viewport screen;  // in output pixels
};

struct ScreenPoint {
    int x, y;
};

Geometry MakeGeometry(int windowW, int windowH, int outputW, int outputH);

// The screen pixel under a window position, clamped to 0..639, 0..479.
ScreenPoint WindowToScreen(const Geometry& g, int windowX, int windowY);
// Whether a window position lies on the screen rather than on a letterbox bar or outside.
bool OnScreen(const Geometry& g, int windowX, int windowY);

}  // namespace sdl
