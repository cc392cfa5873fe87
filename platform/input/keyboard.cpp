#include "platform/input/ascii.h"
#include "platform/input/key_buffer.h"
#include "platform/machine/backend.h"
#include "platform/services.h"

namespace services {

// A waiting key goes straight to the program; the screen is presented only by a poll
// that finds none. It never waits: playback asks after every slot, and a rest here would
// lengthen the slot. The main loop rests in its mouse poll.
bool KeyAvailable() {
    backend::ReadEvents();
    if (!keybuffer::Empty()) return true;
    backend::ReadEventsAndPresent();
    return false;
}

uint8_t ReadKeyCode() {
    for (;;) {
        backend::ReadEvents();
        if (!keybuffer::Empty()) return keybuffer::Pop();
        backend::ReadEventsAndPresent();
        backend::WaitForInput();
    }
}

void RepeatHeldKeys(bool on) { backend::RepeatHeldKeys(on); }

uint8_t UpperCaseChar(uint8_t c) { return ascii::Upper(c); }

}  // namespace services
