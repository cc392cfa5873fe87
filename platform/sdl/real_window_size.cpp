#include "platform/sdl/real_window_size.h"

#if defined(TONQUILL_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace sdl {

bool RealWindowSize(SDL_Window* window, int& w, int& h) {
#if defined(TONQUILL_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
    w = attributes.width;
    h = attributes.height;
    return true;
#else
    static_cast<void>(window);
    static_cast<void>(w);
    static_cast<void>(h);
    return false;
#endif
}

}  // namespace sdl
