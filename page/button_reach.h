// A finger is broader than the arrow it stands for: a tap near a button of the file
// toolbar or the transport bar, and on no zone of the screen, presses that button.
#pragma once

#include <cstdint>

struct ScreenPoint {
    uint16_t x, y;
};

// The point a tap at (x, y) acts at: the nearest point of the nearest toolbar or
// transport button within `reach` screen pixels, or (x, y) itself when it lies on a zone
// or no button is that near.
ScreenPoint ReachForButton(uint16_t x, uint16_t y, double reach);
