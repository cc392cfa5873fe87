#include "platform/sdl/display_loss.h"

#include <SDL.h>

#if defined(TONQUILL_X11)

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace sdl {

namespace {

void (*endingOnLoss)() = nullptr;

// Xlib ends the program once this returns; nothing of Xlib, and no exit handler, may run
// after the connection is gone. Tune files are written whole or not at all, so none is
// left half-written.
[[noreturn]] int OnIoError(Display*) {
    if (endingOnLoss != nullptr) endingOnLoss();
    std::fputs("tonquill: the connection to the X server was lost; ending\n", stderr);
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void EndOnDisplayLoss(void (*ending)()) {
    endingOnLoss = ending;
    XSetIOErrorHandler(OnIoError);
}

}  // namespace sdl

#else

namespace sdl {

void EndOnDisplayLoss(void (*)()) {}

}  // namespace sdl

#endif

#if defined(TONQUILL_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)

#include <SDL_syswm.h>
#include <wayland-client.h>

#include "platform/sdl/window.h"

namespace sdl {

bool WaylandDisplayLost() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (Window() == nullptr || !SDL_GetWindowWMInfo(Window(), &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    return wl_display_get_error(info.info.wl.display) != 0;
}

}  // namespace sdl

#else

namespace sdl {

bool WaylandDisplayLost() { return false; }

}  // namespace sdl

#endif
