/*
 * Hands out SDL's X11 handles, or returns false with the outputs untouched.
 */
#include "platform/sdl/x11_window.h"

#if defined(TONQUILL_X11)

#include <SDL_syswm.h>

namespace sdl {

bool X11WindowOf(SDL_Window* window, Display*& display, Window& x11Window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills info, so it comes first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    x11Window = info.info.x11.window;
    return true;
}

}  // namespace sdl

#endif
