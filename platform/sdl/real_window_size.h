// The size a window really has on the display. SDL's own figure can be wrong: under X11
// without a window manager, full screen reports the desktop's size for a window that
// stays as it was, and a picture laid out for that size is cut off.
#pragma once

#include <SDL.h>

namespace sdl {

// False where the video driver cannot be asked (then SDL's figure is all there is).
bool RealWindowSize(SDL_Window* window, int& w, int& h);

}  // namespace sdl
