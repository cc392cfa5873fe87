// The X11 window behind an SDL window, for what only the X server can say.
#pragma once

#if defined(TONQUILL_X11)

#include <SDL.h>
#include <X11/Xlib.h>

namespace sdl {

// False when the window is not an X11 one (another video driver).
bool X11WindowOf(SDL_Window* window, Display*& display, Window& x11Window);

}  // namespace sdl

#endif
