// What happens when the display goes away under the program.
#pragma once

namespace sdl {

// When the connection to the X server breaks, Xlib would end the program at once, with a
// line of its own: `ending` runs first (the tone off, the device closed), then one line
// says what happened and the program exits with 1. Without X11, nothing.
void EndOnDisplayLoss(void (*ending)());

// A Wayland compositor that goes away reaches the program as a quit: whether the display
// that went is the reason, so that the program ends as for a lost X server (one line,
// exit 1), not as for a closed window.
bool WaylandDisplayLost();

}  // namespace sdl
