#include "platform/web/web_keys.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "platform/input/code_page_437.h"
#include "platform/input/scan_codes.h"
#include "platform/key_codes.h"

namespace web {

namespace {

// A key's bytes: its character, or 0 and its scan code; none for neither.
KeyPress Give(uint8_t character, uint8_t scanCode = 0) {
    KeyPress press;
    if (character == 0 && scanCode == 0) return press;
    press.bytes[0] = character;
    press.bytes[1] = scanCode;
    press.count = character != 0 ? 1 : 2;
    return press;
}

// clang-format off
constexpr std::array<std::pair<std::string_view, uint8_t>, 10> MovementKeys = {{
    {"Home", keycodes::Home}, {"ArrowUp", keycodes::Up}, {"PageUp", keycodes::PgUp},
    {"ArrowLeft", keycodes::Left}, {"ArrowRight", keycodes::Right}, {"End", keycodes::End},
    {"ArrowDown", keycodes::Down}, {"PageDown", keycodes::PgDn}, {"Insert", keycodes::Ins},
    {"Delete", keycodes::Del},
}};
// clang-format on

// The keypad gives its characters whatever NumLock says.
char KeypadChar(std::string_view code) {
    if (!code.starts_with("Numpad")) return 0;
    const std::string_view rest = code.substr(6);
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return rest[0];
    if (rest == "Decimal") return '.';
    if (rest == "Divide") return '/';
    if (rest == "Multiply") return '*';
    if (rest == "Subtract") return '-';
    if (rest == "Add") return '+';
    if (rest == "Equal") return '=';
    if (rest == "Enter") return 13;
    return 0;
}

// The character of the key at `code` on a US layout, for Alt and Ctrl: where the key
// gives a letter or digit on the user's layout that one counts (a German Z is Alt+Z),
// otherwise the key's place (Alt+R on a Mac gives "®").
char PlainChar(const KeyEvent& e) {
    if (e.key.size() == 1) {
        const char c = e.key[0];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '=') return c;
        if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    }
    if (e.code.size() == 4 && e.code.starts_with("Key")) return static_cast<char>(e.code[3] - 'A' + 'a');
    if (e.code.size() == 6 && e.code.starts_with("Digit")) return e.code[5];
    if (e.code == "Minus") return '-';
    if (e.code == "Equal") return '=';
    return 0;
}

bool IsFunctionKey(std::string_view key) { return key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9'; }

bool NamedKey(std::string_view key, KeyPress& press) {
    if (IsFunctionKey(key)) {
        int n = 0;
        const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
        if (error != std::errc{} || end != key.data() + key.size() || n > 10) return false;
        press = Give(0, static_cast<uint8_t>(keycodes::F1 + n - 1));
        return true;
    }
    if (key == "Enter")
        press = Give(13);
    else if (key == "Backspace")
        press = Give(8);
    else if (key == "Tab")
        press = Give(9);
    else if (key == "Escape")
        press = Give(27);
    else {
        for (const auto& [name, code] : MovementKeys)
            if (key == name) {
                press = Give(0, code);
                return true;
            }
        return false;
    }
    return true;
}

// One character, in UTF-8: "a", "ä", "€"; not a key name such as "Shift".
bool IsCharacter(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return key.size() == length;
}

KeyPress Translate(const KeyEvent& e) {
    // On Windows AltGr comes as Ctrl with Alt, and it types the character it shows.
    const bool altGr = e.alt && e.ctrl && IsCharacter(e.key) && PlainChar(e) != e.key[0];
    if (e.key == "F11" || (e.alt && e.key == "Enter")) {
        KeyPress p;
        p.toggleFullScreen = true;
        return p;
    }
    if (e.alt && !altGr) return Give(0, scancodes::AltCode(PlainChar(e)));
    if (e.ctrl && !altGr) {
        const char c = PlainChar(e);
        return c >= 'a' && c <= 'z' ? Give(static_cast<uint8_t>(c - 'a' + 1)) : KeyPress{};
    }
    if (const char c = KeypadChar(e.code)) return Give(static_cast<uint8_t>(c));
    KeyPress named;
    if (NamedKey(e.key, named)) return named;
    if (!IsCharacter(e.key)) return {};
    const std::string bytes = cp437::FromUtf8(std::string(e.key).c_str());
    return bytes.size() == 1 ? Give(static_cast<uint8_t>(bytes[0])) : KeyPress{};
}

}  // namespace

KeyPress TranslateKey(const KeyEvent& e, bool repeats) {
    // Tab moves the page's focus between the screen and its controls; only a text entry,
    // which Tab ends, takes it.
    if (e.key == "Tab" && !repeats) return {};
    KeyPress press = Translate(e);
    // Reload (F5) and the developer tools (F12) stay the browser's; Ctrl with a key too,
    // so that a tab can still be closed.
    const bool browsers = e.ctrl || e.key == "F5" || e.key == "F12";
    press.keepFromBrowser = !browsers && (press.toggleFullScreen || e.alt || IsFunctionKey(e.key) || press.count > 0);
    // A held F11 switches once, also in text entry.
    if (e.repeat) press.toggleFullScreen = false;
    if (e.repeat && !repeats) press.count = 0;
    return press;
}

}  // namespace web
