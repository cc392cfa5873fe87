// The whole main screen, drawn once at start-up.
#pragma once

#include <cstdint>

void DrawMainScreen();
void DrawToolbar();
void DrawBackdrop(int16_t pattern, int16_t colour, int16_t barColour);
