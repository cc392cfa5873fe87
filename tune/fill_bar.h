// The "Recording Status" fill bar.
#pragma once

#include <cstdint>

// 0 empties the bar; otherwise the stroke at x offset n, in the current colour.
void DrawProgress(int16_t n);
// The solid blue extent of the recorded tune over the fill bar.
void DrawExtent();
