#include "platform/backend.h"
#include "platform/key_buffer.h"
#include "platform/services.h"

namespace services {

bool KeyAvailable() {
    backend::Pump();
    if (!keybuffer::Empty()) return true;
    backend::IdleWait(backend::InputIdleMicros);
    return false;
}

uint8_t ReadKeyCode() {
    for (;;) {
        backend::Pump();
        if (!keybuffer::Empty()) return keybuffer::Pop();
        backend::IdleWait(backend::InputIdleMicros);
    }
}

uint8_t UpperCaseChar(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace services
