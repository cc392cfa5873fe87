#include "platform/sdl/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/framebuffer.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/real_window_size.h"
#include "platform/sdl/window_icon.h"

namespace sdl {

namespace {

constexpr int DefaultRefreshHz = 60;

SDL_Window* window = nullptr;
Geometry geometry{};
int windowedW = 0, windowedH = 0;  // the size to return to from full-screen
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!DriverShowsWindows(driver, std::getenv("SDL_VIDEODRIVER"))) {
        return NoDisplay(std::string("only SDL's invisible \"") + (driver ? driver : "?") +
                         "\" video driver started (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = WholeScale(usable.w, usable.h);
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
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowOpen() { return window != nullptr; }

void ToggleFullScreen() {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
        // Without a window manager SDL leaves the window at the desktop's size.
        SDL_SetWindowSize(window, windowedW, windowedH);
    } else {
        SDL_GetWindowSize(window, &windowedW, &windowedH);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    Refit();
}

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
