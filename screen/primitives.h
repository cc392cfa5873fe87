// Drawing primitives: panels, field boxes, bevels, labels, frames, and capturing and
// putting back a screen rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graph.h"

extern const graph::FillPattern& SolidPattern;

// A captured screen rectangle in the graphics library's image format.
using RegionImage = std::unique_ptr<uint8_t[]>;
extern uint16_t SavedImageSize;

RegionImage SaveRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void RestoreRegion(int16_t x, int16_t y, RegionImage& region);

void DrawPanel(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, int16_t frames);
void DrawFieldBox(int16_t x, int16_t y, int16_t w, int16_t h, const std::string& text);
void DrawBevel(int16_t x, int16_t y, int16_t w, int16_t h, bool raised);
void DrawLabel(int16_t x, int16_t y, int16_t colour, const std::string& text);
void DrawFrames(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, int16_t count);
