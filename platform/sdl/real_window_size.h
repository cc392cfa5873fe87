// The size a window really has on the display, and where the pointer really is in it.
// SDL's own figures can be wrong: under X11 without a window manager, full screen
// reports the desktop's size for a window that stays as it was, and a picture laid out
// for that size is cut off; and a window that moves under a still pointer gets no
// motion event, so SDL's pointer stays where it was in the window.
#pragma once

#include <SDL.h>

namespace sdl {

// False where the video driver cannot be asked (then SDL's figure is all there is).
bool RealWindowSize(SDL_Window* window, int& w, int& h);
// The pointer in window coordinates; false where the video driver cannot be asked or the
// pointer is on another screen.
bool RealPointerPosition(SDL_Window* window, int& x, int& y);

}  // namespace sdl
