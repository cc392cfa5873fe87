/*
 * Asks the X server itself for a window's size and pointer position, past SDL's own record; builds
 * without X11 answer false.
 */
#include "platform/sdl/real_window_size.h"

#include "platform/sdl/x11_window.h"

namespace sdl {

#if defined(TONQUILL_X11)

bool RealWindowSize(SDL_Window* window, int& w, int& h) {
    Display* display = nullptr;
    Window own = None;
    XWindowAttributes attributes;
    // w and h are written only on success, so the caller's values survive a failure.
    if (!X11WindowOf(window, display, own) || XGetWindowAttributes(display, own, &attributes) == 0) return false;
    w = attributes.width;
    h = attributes.height;
    return true;
}

bool RealPointerPosition(SDL_Window* window, int& x, int& y) {
    Display* display = nullptr;
    Window own = None, root = None, child = None;
    int rootX = 0, rootY = 0;
    unsigned int buttons = 0;
    // x and y, unlike the size above, may be overwritten even when the answer is false.
    return X11WindowOf(window, display, own) &&
           XQueryPointer(display, own, &root, &child, &rootX, &rootY, &x, &y, &buttons) == True;
}

#else

bool RealWindowSize(SDL_Window*, int&, int&) { return false; }
bool RealPointerPosition(SDL_Window*, int&, int&) { return false; }

#endif

}  // namespace sdl
