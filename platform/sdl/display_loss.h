// What happens when the display goes away under the program.
#pragma once

namespace sdl {

// When the connection to the X server breaks, Xlib would end the program at once, with a
// line of its own: `ending` runs first (the tone off, the device closed), then one line
// says what happened and the program exits with 1. Without X11, nothing.
void EndOnDisplayLoss(void (*ending)());

}  // namespace sdl
