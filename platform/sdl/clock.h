// The machine's clock: restarted by backend::Start.
#pragma once

namespace sdl {

// Reads the local time of day once and starts the monotonic count from zero.
void RestartClock();

}  // namespace sdl
