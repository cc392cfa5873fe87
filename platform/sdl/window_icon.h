// The window's icon: the program's own icon, the same one the desktop shows.
#pragma once

#include <SDL.h>

namespace sdl {

// A window whose icon cannot be set just goes without one.
void SetWindowIcon(SDL_Window* window);

}  // namespace sdl
