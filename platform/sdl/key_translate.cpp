#include "platform/sdl/key_translate.h"

#include "platform/scan_codes.h"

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
    if (code == 0) return p;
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
        press = Scan(static_cast<uint8_t>(scancodes::F1 + (sym - SDLK_F1)));
        return true;
    }
    switch (sym) {
        case SDLK_RETURN: press = Byte(13); return true;
        case SDLK_BACKSPACE: press = Byte(8); return true;
        case SDLK_TAB: press = Byte(9); return true;
        case SDLK_ESCAPE: press = Byte(27); return true;
        case SDLK_HOME: press = Scan(scancodes::Home); return true;
        case SDLK_UP: press = Scan(scancodes::Up); return true;
        case SDLK_PAGEUP: press = Scan(scancodes::PgUp); return true;
        case SDLK_LEFT: press = Scan(scancodes::Left); return true;
        case SDLK_RIGHT: press = Scan(scancodes::Right); return true;
        case SDLK_END: press = Scan(scancodes::End); return true;
        case SDLK_DOWN: press = Scan(scancodes::Down); return true;
        case SDLK_PAGEDOWN: press = Scan(scancodes::PgDn); return true;
        case SDLK_INSERT: press = Scan(scancodes::Ins); return true;
        case SDLK_DELETE: press = Scan(scancodes::Del); return true;
        default: return false;
    }
}

// Next code point of a UTF-8 string; a malformed byte gives an out-of-range value.
uint32_t NextCodePoint(const unsigned char*& s) {
    const unsigned char lead = *s++;
    int extra;
    uint32_t cp;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else return 0xFFFFFFFFu;
    for (int i = 0; i < extra; ++i) {
        if ((*s & 0xC0) != 0x80) return 0xFFFFFFFFu;
        cp = (cp << 6) | (*s++ & 0x3F);
    }
    return cp;
}

}  // namespace

KeyPress KeyTranslator::KeyDown(const SDL_KeyboardEvent& key) {
    textIsKeys_ = false;
    if (key.repeat) return {};
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        KeyPress p;
        p.toggleFullScreen = true;
        return p;
    }
    if (alt) return sym > 0 && sym < 128 ? Scan(scancodes::AltCode(static_cast<char>(sym))) : KeyPress{};
    if (ctrl) return sym >= SDLK_a && sym <= SDLK_z ? Byte(static_cast<uint8_t>(sym - SDLK_a + 1)) : KeyPress{};
    if (const uint8_t c = KeypadChar(key.keysym.scancode)) return Byte(c);
    KeyPress named;
    if (NamedKey(sym, named)) return named;
    textIsKeys_ = true;
    return {};
}

std::vector<uint8_t> KeyTranslator::Text(const char* utf8) {
    std::vector<uint8_t> bytes;
    if (!textIsKeys_) return bytes;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        const int b = scancodes::Cp437FromUnicode(NextCodePoint(s));
        if (b >= 0) bytes.push_back(static_cast<uint8_t>(b));
    }
    return bytes;
}

}  // namespace sdl
