#include "platform/sdl/window_icon.h"

#include <array>
#include <cstdint>

#include "desktop/app_icon.h"
#include "platform/graphics/framebuffer.h"

namespace sdl {

namespace {

// Drawn at build time from the program's icon art by tonquill-icons.
constexpr std::array<uint8_t, AppIconSize * AppIconSize> IconTile{
#include "app_icon_tile.inc"
};

// Desktops shrink a large icon well and blur a small one: 64 pixels, each tile pixel a
// 4x4 block, as in the installed 64-pixel icon.
constexpr int Scale = 4;
constexpr int Side = AppIconSize * Scale;

}  // namespace

void SetWindowIcon(SDL_Window* window) {
    std::array<uint32_t, Side * Side> pixels{};
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            pixels[y * Side + x] = framebuffer::ArgbOf(IconTile[(y / Scale) * AppIconSize + x / Scale]);
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), Side, Side, 32, Side * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace sdl
