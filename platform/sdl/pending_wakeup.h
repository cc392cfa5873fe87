// SDL's wakeup of a wait, settled before the window goes.
//
// Under X11, an event that arrives while SDL waits makes SDL send a _SDL_WAKEUP message
// to the window over a second connection of its own. The X server may carry that out
// after it has carried out the window's destruction from the first connection; the
// second connection then gets BadWindow, and Xlib ends the program with exit code 1
// when SDL closes it.
#pragma once

#include <SDL.h>

namespace sdl {

// Waits until the wakeup that a wait may have sent has come back to the window, for at
// most maxMillis (the wait may also have ended without sending one). Does nothing
// outside X11.
void AwaitPendingWakeup(SDL_Window* window, int maxMillis);

}  // namespace sdl
