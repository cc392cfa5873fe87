// The whole main screen, drawn once at start-up.
#pragma once

#include <cstdint>

void DrawMainScreen();
void DrawToolbar();
// The "ZEL Filename" box, empty.
void EmptyFileNameBox();
// The four transport buttons as they look while none is at work, in the current text
// style.
void DrawTransportButtons();
void DrawBackdrop(int16_t pattern, int16_t colour, int16_t barColour);
