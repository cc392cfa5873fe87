// The machine's monotonic clock and the time of day read at its start: restarted by
// backend::Start.
#pragma once

namespace sdl {

// Reads the local time of day once and starts the monotonic count from zero.
void RestartClock();

}  // namespace sdl
