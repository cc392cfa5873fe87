#include "platform/sdl/window_manager.h"

#include "platform/sdl/x11_window.h"

#if defined(TONQUILL_X11)
#include <X11/Xatom.h>

#include <algorithm>
#include <vector>
#endif

namespace sdl {

#if defined(TONQUILL_X11)

namespace {

// The values of a 32-bit property of `owner` of type `type`: none when it has none.
std::vector<unsigned long> Values(Display* display, Window owner, const char* property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, owner, XInternAtom(display, property, False), 0, 4096, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        const auto* words = reinterpret_cast<const unsigned long*>(data);
        values.assign(words, words + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// A window manager that follows the desktop's conventions shows it runs by a window of
// its own, named on the root window and naming itself.
bool WindowManagerRuns(Display* display, Window root) {
    const std::vector<unsigned long> own = Values(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (own.size() != 1) return false;
    // A stale name outlives a window manager that is gone; asking its window then fails.
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const std::vector<unsigned long> named = Values(display, own[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XSetErrorHandler(previous);
    return named == own;
}

}  // namespace

bool WindowManagerDoesFullScreen(SDL_Window* window) {
    Display* display = nullptr;
    Window own = None;
    if (!X11WindowOf(window, display, own)) return true;
    const Window root = DefaultRootWindow(display);
    if (!WindowManagerRuns(display, root)) return false;
    const std::vector<unsigned long> supported = Values(display, root, "_NET_SUPPORTED", XA_ATOM);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    return std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

#else

bool WindowManagerDoesFullScreen(SDL_Window*) { return true; }

#endif

}  // namespace sdl
