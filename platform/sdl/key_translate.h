// SDL key and text events to the keyboard's key bytes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sdl {

struct KeyPress {
    bool toggleFullScreen = false;
    uint8_t bytes[2] = {0, 0};
    int count = 0;
};

// Printable characters come from text events (so they follow the user's layout and
// CapsLock); everything else from key-down events. A key-down decides whether the text
// events after it are keys of their own: not for a repeat, with Alt or Ctrl held, or
// for a key that already gave its bytes.
//
// The right Alt key is AltGr on layouts that type characters with it (@ is AltGr+Q on a
// German layout), and Alt elsewhere. So a character key with the right Alt held waits for
// its text: a character other than the key's own is typed, while the key's own character,
// or no text at all, makes it Alt as usual.
class KeyTranslator {
public:
    KeyPress KeyDown(const SDL_KeyboardEvent& key);
    // The code-page-437 bytes of typed text, one key each.
    std::vector<uint8_t> Text(const char* utf8);
    // The Alt bytes of a right-Alt key whose text did not come: to be taken before any
    // event other than text is handled, and once the events at hand are all handled.
    std::vector<uint8_t> Unanswered();
    // Held keys give their bytes again on every repeat while this is on.
    void RepeatHeldKeys(bool on) { repeats_ = on; }

private:
    bool textIsKeys_ = true;
    bool repeats_ = false;
    KeyPress awaiting_{};    // the right-Alt key's Alt bytes, while its text is awaited
    char awaitingChar_ = 0;  // that key's own character; 0 when none is awaited
};

}  // namespace sdl
