#include "platform/sdl/window_icon.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/program_icon.h"

namespace sdl {

namespace {

// Desktops shrink a large icon well and blur a small one: each tile pixel a 4x4 block, so
// the 16-pixel tile shows as the installed 64-pixel icon does.
constexpr int Scale = 4;

}  // namespace

void SetWindowIcon(SDL_Window* window) {
    const platform::IconTile tile = platform::ProgramIcon();
    const int side = tile.side * Scale;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels[y * side + x] = framebuffer::ArgbOf(tile.colours[(y / Scale) * tile.side + x / Scale]);
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), side, side, 32, side * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace sdl
