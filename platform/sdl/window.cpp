#include "platform/sdl/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/graphics/framebuffer.h"
#include "platform/input/ascii.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/real_window_size.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_manager.h"

namespace sdl {

namespace {

constexpr int DefaultRefreshHz = 60;
// The window's class (X11) or application id (Wayland): the name of the desktop entry, by
// which docks and task bars tie the window to the entry's name and icon.
constexpr const char* AppId = TONQUILL_APP_ID;

SDL_Window* window = nullptr;
Geometry geometry{};
int windowedX = 0, windowedY = 0, windowedW = 0, windowedH = 0;  // the place to return to from full screen
bool sizedToDisplay = false;  // full screen without a window manager: the window covers the display itself
int64_t frameMicros = 1'000'000 / DefaultRefreshHz;

bool NoDisplay(const std::string& why) {
    std::fprintf(stderr, "tonquill: no display could be opened: %s\n", why.c_str());
    CloseWindow();
    return false;
}

}  // namespace

bool DriverShowsWindows(const char* driver, const char* requested) {
    if (driver == nullptr) return false;
    const std::string_view name = driver;
    if (!ascii::SameIgnoringCase(name, "offscreen") && !ascii::SameIgnoringCase(name, "dummy")) return true;
    if (requested == nullptr) return false;
    // SDL takes a comma-separated list of drivers to try.
    std::string_view list = requested;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (ascii::SameIgnoringCase(list.substr(0, comma), name)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

bool OpenWindow() {
    if (window != nullptr) return true;
    // SDL reads these as its video starts; a class the user set stays.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", AppId, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", AppId, 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!DriverShowsWindows(driver, std::getenv("SDL_VIDEODRIVER"))) {
        return NoDisplay(std::string("only SDL's invisible \"") + (driver ? driver : "?") +
                         "\" video driver started (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = backend_rules::WholeScale(usable.w, usable.h);
    window = SDL_CreateWindow("Tonquill", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, framebuffer::Width * scale,
                              framebuffer::Height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return NoDisplay(SDL_GetError());
    SetWindowIcon(window);
    if (!OpenPresenter(window)) return NoDisplay(SDL_GetError());
    // The program draws its own arrow over the frame.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    Refit();
    return true;
}

void CloseWindow() {
    ClosePresenter();
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    geometry = {};
    sizedToDisplay = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowOpen() { return window != nullptr; }

// Where no window manager takes the request, SDL would take the window to be the
// display's size while it stays as it was: the window is moved and sized to cover the
// display instead, which SDL and the X server then agree on.
void ToggleFullScreen() {
    if (sizedToDisplay) {
        sizedToDisplay = false;
        SDL_SetWindowSize(window, windowedW, windowedH);
        SDL_SetWindowPosition(window, windowedX, windowedY);
    } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
        // Not every window manager gives the window its old size back.
        SDL_SetWindowSize(window, windowedW, windowedH);
    } else {
        SDL_GetWindowPosition(window, &windowedX, &windowedY);
        SDL_GetWindowSize(window, &windowedW, &windowedH);
        SDL_Rect display;
        if (WindowManagerDoesFullScreen(window) ||
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            sizedToDisplay = true;
            SDL_SetWindowPosition(window, display.x, display.y);
            SDL_SetWindowSize(window, display.w, display.h);
        }
    }
    Refit();
}

void ShowDesktopPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void Refit() {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    // Asked first in any case: it also takes up the resized window's new surface.
    OutputSize(ow, oh);
    if (RealWindowSize(window, ww, wh)) {
        // X11 draws in window pixels.
        ow = ww;
        oh = wh;
    } else {
        SDL_GetWindowSize(window, &ww, &wh);
    }
    geometry = MakeGeometry(ww, wh, ow, oh);
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : DefaultRefreshHz;
    frameMicros = 1'000'000 / hz;
}

const Geometry& WindowGeometry() { return geometry; }

int64_t FrameMicros() { return frameMicros; }

SDL_Window* Window() { return window; }

}  // namespace sdl
