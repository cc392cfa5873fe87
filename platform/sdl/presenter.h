// How frames reach the window: SDL's window surface, into which the changed rectangles
// are scaled here, or, where the video driver has no surface of its own, a renderer
// with a streaming texture updated by rectangle.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/graphics/rect_set.h"
#include "platform/sdl/viewport.h"

namespace sdl {

// Chooses the path for this window and sets it up; false (with SDL_GetError) when
// neither can be had.
bool OpenPresenter(SDL_Window* window);
void ClosePresenter();

// The window's size in the pixels the chosen path draws; to be asked again after the
// window changed size.
void OutputSize(int& w, int& h);

// A 640x480 ARGB frame shown in viewport v: the whole window (bars included), or only
// the output pixels of the given screen rectangles.
void PresentWhole(const uint32_t* frame, const Viewport& v);
void PresentRects(const uint32_t* frame, const framebuffer::RectSet& rects, const Viewport& v);

// The renderer of the texture path, or null on the surface path.
SDL_Renderer* PresentRenderer();

}  // namespace sdl
