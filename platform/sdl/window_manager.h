// What the desktop's window manager does for the window. Under X11 a window manager may
// be missing altogether (a bare X server, a kiosk, a test's private server); then a
// full-screen request reaches no one and the window has to size itself.
#pragma once

#include <SDL.h>

namespace sdl {

// Whether a window manager runs that takes full-screen requests (under X11, one that
// names _NET_WM_STATE_FULLSCREEN among what it supports). Other video drivers always
// have a compositor that does.
bool WindowManagerDoesFullScreen(SDL_Window* window);

}  // namespace sdl
