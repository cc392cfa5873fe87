// The window: its size, full screen, and where the screen sits in it. How frames reach
// it is platform/sdl/presenter.h.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/sdl/viewport.h"

namespace sdl {

// Whether a video driver SDL started shows windows anyone can see. SDL falls back to its
// invisible offscreen driver when no display can be reached; that one, and the dummy
// driver, count only when the SDL_VIDEODRIVER variable (requested, may be null) names
// them.
bool DriverShowsWindows(const char* driver, const char* requested);

// Starts SDL video and opens the window; on failure says why on stderr.
bool OpenWindow();
void CloseWindow();
bool WindowOpen();

void ToggleFullScreen();
// The desktop's own pointer: shown over the letterbox bars, hidden over the screen, where
// the program draws its arrow.
void ShowDesktopPointer(bool show);
// Takes in a new window size or display.
void Refit();
const Geometry& WindowGeometry();
// One display refresh.
int64_t FrameMicros();

SDL_Window* Window();

}  // namespace sdl
