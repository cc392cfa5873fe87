// Browser key events to the keyboard's key bytes: characters from KeyboardEvent.key, as
// typed on the user's layout; keys without one, and Alt and Ctrl with a key, by name and
// by KeyboardEvent.code, the key's place on the keyboard.
#pragma once

#include <cstdint>
#include <string_view>

namespace web {

struct KeyEvent {
    std::string_view key;   // KeyboardEvent.key
    std::string_view code;  // KeyboardEvent.code
    bool alt, ctrl, repeat;
};

struct KeyPress {
    bool toggleFullScreen = false;
    // The browser's own action for the key (a tab switch, a page back, a find) is stopped.
    bool keepFromBrowser = false;
    uint8_t bytes[2] = {0, 0};
    int count = 0;
};

// Held keys give their bytes again on every repeat only while `repeats` (a text entry runs).
KeyPress TranslateKey(const KeyEvent& e, bool repeats);

}  // namespace web
