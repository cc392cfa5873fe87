/*
 * Looks through the X event queue about once a millisecond for SDL's wakeup message, and gives up
 * at the deadline.
 */
#include "platform/sdl/pending_wakeup.h"

#if defined(TONQUILL_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace sdl {

#if defined(TONQUILL_X11)

namespace {

Bool IsWakeup(Display*, XEvent* event, XPointer wakeup) {
    return event->type == ClientMessage && event->xclient.message_type == *reinterpret_cast<Atom*>(wakeup);
}

}  // namespace

void AwaitPendingWakeup(SDL_Window* window, int maxMillis) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in first.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    // True asks for the atom only if it exists already; None means no wakeup can have been sent.
    Atom wakeup = XInternAtom(display, "_SDL_WAKEUP", True);
    if (wakeup == None) return;
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(maxMillis);
    XEvent event;
    // Taken out of the queue: SDL would have passed over it anyway.
    while (!XCheckIfEvent(display, &event, IsWakeup, reinterpret_cast<XPointer>(&wakeup))) {
        // Tested after a look at the queue, so even maxMillis = 0 looks once.
        if (SDL_GetTicks64() >= deadline) return;
        SDL_Delay(1);
    }
}

#else

void AwaitPendingWakeup(SDL_Window*, int) {}

#endif

}  // namespace sdl
