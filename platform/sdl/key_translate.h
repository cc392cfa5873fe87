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
class KeyTranslator {
public:
    KeyPress KeyDown(const SDL_KeyboardEvent& key);
    // The code-page-437 bytes of typed text, one key each.
    std::vector<uint8_t> Text(const char* utf8);

private:
    bool textIsKeys_ = true;
};

}  // namespace sdl
