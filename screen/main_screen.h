// The whole main screen, drawn once at start-up.
#pragma once

#include <cstdint>

#include "screen/layout.h"

void DrawMainScreen();
void DrawToolbar();
// A toolbar caption in `colour`, in the current text style.
void DrawToolbarCaption(const ToolbarCaption& caption, uint8_t colour);
// The "ZEL Filename" box, empty.
void EmptyFileNameBox();
void DrawBackdrop(int16_t pattern, int16_t colour, int16_t barColour);
