#include "platform/ascii.h"
#include "platform/backend.h"
#include "platform/key_buffer.h"
#include "platform/services.h"

namespace services {

// A waiting key goes straight to the program; the screen is presented only by a poll
// that finds none. It never waits: playback asks after every slot, and a rest here would
// lengthen the slot. The main loop rests in its mouse poll.
bool KeyAvailable() {
    backend::Poll();
    if (!keybuffer::Empty()) return true;
    backend::Pump();
    return false;
}

uint8_t ReadKeyCode() {
    for (;;) {
        backend::Poll();
        if (!keybuffer::Empty()) return keybuffer::Pop();
        backend::Pump();
        backend::WaitForInput();
    }
}

void RepeatHeldKeys(bool on) { backend::RepeatHeldKeys(on); }

uint8_t UpperCaseChar(uint8_t c) { return ascii::Upper(c); }

}  // namespace services
