// The program's icon on the desktop and on its window.
#pragma once

#include <cstdint>

// The icon's side in screen pixels; every installed size is a whole multiple of it.
constexpr int16_t AppIconSize = 16;

// Draws the icon with its top left corner at (x, y): a miniature of the main screen, the
// title bar with its bell over four raised piano keys. The title icon's outer arcs fall
// to the left and right of the square; the drawing needs two free columns beside it.
void DrawAppIcon(int16_t x, int16_t y);
