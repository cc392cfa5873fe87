/*
 * Sorts each key-down into bytes given at once, nothing at all, or a character left to the text
 * event that follows. KeyDown records that choice in textIsKeys_, and Text drops what it is handed
 * while the flag is off. A right-Alt key is parked in awaiting_ until Text or Unanswered settles
 * it; KeyDown does not clear it, so Unanswered has to be taken before the next key-down.
 */
#include "platform/sdl/key_translate.h"

#include "platform/input/ascii.h"
#include "platform/input/code_page_437.h"
#include "platform/input/scan_codes.h"
#include "platform/key_codes.h"

namespace sdl {

namespace {

KeyPress Byte(uint8_t b) {
    KeyPress p;
    p.bytes[0] = b;
    p.count = 1;
    return p;
}

KeyPress Scan(uint8_t code) {
    KeyPress p;
    // A code of 0 gives an empty press, not two zero bytes.
    if (code == 0) return p;
    // bytes[0] stays 0, which tells a scan code from a character.
    p.bytes[1] = code;
    p.count = 2;
    return p;
}

// The keypad gives its characters whatever NumLock says; SDL keeps its scan codes
// fixed, while the text it sends depends on NumLock.
uint8_t KeypadChar(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_KP_0: return '0';
        case SDL_SCANCODE_KP_1: return '1';
        case SDL_SCANCODE_KP_2: return '2';
        case SDL_SCANCODE_KP_3: return '3';
        case SDL_SCANCODE_KP_4: return '4';
        case SDL_SCANCODE_KP_5: return '5';
        case SDL_SCANCODE_KP_6: return '6';
        case SDL_SCANCODE_KP_7: return '7';
        case SDL_SCANCODE_KP_8: return '8';
        case SDL_SCANCODE_KP_9: return '9';
        case SDL_SCANCODE_KP_PERIOD: return '.';
        case SDL_SCANCODE_KP_DIVIDE: return '/';
        case SDL_SCANCODE_KP_MULTIPLY: return '*';
        case SDL_SCANCODE_KP_MINUS: return '-';
        case SDL_SCANCODE_KP_PLUS: return '+';
        case SDL_SCANCODE_KP_EQUALS: return '=';
        case SDL_SCANCODE_KP_ENTER: return 13;
        default: return 0;
    }
}

// Keys without a character, and the control keys, by the layout's key code.
bool NamedKey(SDL_Keycode sym, KeyPress& press) {
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        // Needs the codes of F1 to F10 to be consecutive: F3 is F1 + 2.
        press = Scan(static_cast<uint8_t>(keycodes::F1 + (sym - SDLK_F1)));
        return true;
    }
    switch (sym) {
        case SDLK_RETURN: press = Byte(13); return true;
        case SDLK_BACKSPACE: press = Byte(8); return true;
        case SDLK_TAB: press = Byte(9); return true;
        case SDLK_ESCAPE: press = Byte(27); return true;
        case SDLK_HOME: press = Scan(keycodes::Home); return true;
        case SDLK_UP: press = Scan(keycodes::Up); return true;
        case SDLK_PAGEUP: press = Scan(keycodes::PgUp); return true;
        case SDLK_LEFT: press = Scan(keycodes::Left); return true;
        case SDLK_RIGHT: press = Scan(keycodes::Right); return true;
        case SDLK_END: press = Scan(keycodes::End); return true;
        case SDLK_DOWN: press = Scan(keycodes::Down); return true;
        case SDLK_PAGEDOWN: press = Scan(keycodes::PgDn); return true;
        case SDLK_INSERT: press = Scan(keycodes::Ins); return true;
        case SDLK_DELETE: press = Scan(keycodes::Del); return true;
        default: return false;
    }
}

}  // namespace

KeyPress KeyTranslator::KeyDown(const SDL_KeyboardEvent& key) {
    // Cleared even for a repeat that is then ignored, so that its text is dropped too.
    textIsKeys_ = false;
    if (key.repeat && !repeats_) return {};
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        // Otherwise holding the key would flip the screen on every repeat.
        if (key.repeat) return {};
        KeyPress p;
        p.toggleFullScreen = true;
        return p;
    }
    const bool rightAltOnly = (key.keysym.mod & KMOD_RALT) && !(key.keysym.mod & KMOD_LALT);
    // Space is left out and gives its Alt bytes at once below.
    if (rightAltOnly && sym > ' ' && sym < 127) {
        // (Windows reports AltGr as left Ctrl with right Alt.)
        awaiting_ = Scan(scancodes::AltCode(static_cast<char>(sym)));
        awaitingChar_ = static_cast<char>(sym);
        textIsKeys_ = true;
        return {};
    }
    // SDL gives keys without a character codes far above 127, so with Alt they yield nothing.
    if (alt) return sym > 0 && sym < 128 ? Scan(scancodes::AltCode(static_cast<char>(sym))) : KeyPress{};
    // Ctrl+A gives 1 and Ctrl+Z 26; with Alt held as well, the line above has already decided.
    if (ctrl) return sym >= SDLK_a && sym <= SDLK_z ? Byte(static_cast<uint8_t>(sym - SDLK_a + 1)) : KeyPress{};
    // textIsKeys_ is still false here, so text SDL sends for the same keypad key does not type it
    // twice.
    if (const uint8_t c = KeypadChar(key.keysym.scancode)) return Byte(c);
    KeyPress named;
    if (NamedKey(sym, named)) return named;
    textIsKeys_ = true;
    return {};
}

std::vector<uint8_t> KeyTranslator::Text(const char* utf8) {
    if (!textIsKeys_) return {};
    const std::string bytes = cp437::FromUtf8(utf8);
    if (awaitingChar_ != 0) {
        // AltGr+Q that types q or Q becomes Alt+Q; one that types @ goes on as text.
        if (bytes.size() == 1 && ascii::Lower(bytes[0]) == ascii::Lower(awaitingChar_)) return Unanswered();
        // Settled as text: Unanswered will not add the Alt bytes afterwards.
        awaitingChar_ = 0;
        textIsKeys_ = false;
    }
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> KeyTranslator::Unanswered() {
    if (awaitingChar_ == 0) return {};
    // Cleared first, so a second call returns nothing.
    awaitingChar_ = 0;
    textIsKeys_ = false;
    return {awaiting_.bytes, awaiting_.bytes + awaiting_.count};
}

}  // namespace sdl
