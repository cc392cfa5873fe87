// Key and text events, sent as a desktop sends them, through backend::ReadEventsAndPresent into the key
// buffer.
#include <string>

#include "tests/sdl/backend_fixture.h"

namespace {

using Events = std::vector<SDL_Event>;

// Zeroes the event first, so fields not set here stay 0, then stamps it with the ID of the
// backend's window, which therefore has to exist when the event is built. `mod` is the modifier
// state the event itself reports. It is not worked out from other events, so a caller that sends a
// modifier's own key events must still pass the matching `mod` for the keys pressed under it.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(sdl::Window());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Down(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    return KeyEvent(SDL_KEYDOWN, sc, sym, mod, repeat);
}

SDL_Event Up(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    return KeyEvent(SDL_KEYUP, sc, sym, mod, false);
}

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(sdl::Window());
    // Copies at most the size of SDL's fixed text field and always ends it with a null, so a
    // longer string would be cut short rather than overrun the event.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return e;
}

// A key pressed and released, with the text event the desktop sends for it, if any.
Events Press(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
    // The text goes between the key's down and up. A null `text` sends no text event at all, which
    // the right Alt cases rely on to tell a typed character from an Alt code.
    Events ev{Down(sc, sym, mod)};
    if (text) ev.push_back(Text(text));
    ev.push_back(Up(sc, sym, mod));
    return ev;
}

// A key pressed while a modifier key is held down.
Events With(SDL_Scancode modSc, SDL_Keycode modSym, Uint16 mod, const Events& inner) {
    // The modifier's own down already reports `mod`, while its up reports none, as the key is no
    // longer held. `inner` is copied unchanged: it must have been built with the same modifier, or
    // its keys would look unmodified.
    Events ev{Down(modSc, modSym, mod)};
    ev.insert(ev.end(), inner.begin(), inner.end());
    ev.push_back(Up(modSc, modSym));
    return ev;
}

// The text is sent although Alt is down, so the cases also show that it is dropped: Alt+R with the
// text "r" must give 0, 19 and no 'r' after it. Pass null for a key that types nothing, such as
// Enter.
Events Alt(SDL_Scancode sc, SDL_Keycode sym, const char* text) {
    return With(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, Press(sc, sym, KMOD_LALT, text));
}

// No text event is sent, so the control byte has to come from the key event alone. The case with
// the scancode of Y and the keycode of z expects 26, so the keycode decides, not the key's
// position.
Events Ctrl(SDL_Scancode sc, SDL_Keycode sym) {
    return With(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, Press(sc, sym, KMOD_LCTRL));
}

// A key held long enough for the desktop to repeat it three times.
Events Held(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
    Events ev;
    for (int i = 0; i < 4; ++i) {
        // Only the first down, at i = 0, is a fresh press; the other three carry the repeat flag.
        // Each down has its own text event, so a held letter sends four downs, four texts and one
        // up.
        ev.push_back(Down(sc, sym, mod, i > 0));
        if (text) ev.push_back(Text(text));
    }
    ev.push_back(Up(sc, sym, mod));
    return ev;
}

// Takes `a` by value, so the caller's list stays as it was while the copy grows.
Events Then(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `bytes` is the exact content expected in the key buffer, in order. A character is one byte, a
// key without one is a 0 followed by its code, and an empty list means that the key must leave
// nothing.
struct Case {
    std::string name;
    Events events;
    std::vector<uint8_t> bytes;
};

// Call this while the window is open, since building an event reads the window's ID. Several cases
// come in pairs that differ in one thing. Right Alt with Q gives '@' when text follows and 0, 16
// when none does, so the key-down alone cannot settle it; the 'a' typed afterwards checks that the
// undecided key neither swallows nor overtakes the next one. Text arrives as UTF-8: C3 A9 becomes
// the single byte 130, while E2 82 AC has no code page 437 byte and gives nothing.
std::vector<Case> Cases() {
    const Uint16 shift = KMOD_LSHIFT;
    return {
        {"letter", Press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"), {'a'}},
        {"shifted letter",
         With(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift, Press(SDL_SCANCODE_A, SDLK_a, shift, "A")),
         {'A'}},
        {"CapsLock letter", Press(SDL_SCANCODE_Q, SDLK_q, KMOD_CAPS, "Q"), {'Q'}},
        {"digit", Press(SDL_SCANCODE_7, SDLK_7, KMOD_NONE, "7"), {'7'}},
        {"shifted digit", Press(SDL_SCANCODE_1, SDLK_1, shift, "!"), {'!'}},
        {"layout's character (AZERTY key at Q)", Press(SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, "a"), {'a'}},
        {"code page 437 character", Press(SDL_SCANCODE_2, SDLK_2, KMOD_NONE, "\xC3\xA9"), {130}},
        {"character outside code page 437", Press(SDL_SCANCODE_E, SDLK_e, KMOD_NONE, "\xE2\x82\xAC"), {}},
        {"AltGr is not Alt", Press(SDL_SCANCODE_Q, SDLK_q, KMOD_MODE, "@"), {'@'}},
        {"AltGr reported as right Alt types its character",
         With(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, Press(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@")),
         {'@'}},
        {"AltGr reported as left Ctrl with right Alt",
         With(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT | KMOD_LCTRL,
              Press(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_LCTRL, "@")),
         {'@'}},
        {"right Alt with no text is Alt",
         Then(With(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, Press(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT)),
              Press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a")),
         {0, 16, 'a'}},
        {"left Alt is Alt whatever the text", Alt(SDL_SCANCODE_Q, SDLK_q, "@"), {0, 16}},
        {"two keys in order",
         Then(Press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"), Press(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b")),
         {'a', 'b'}},
        {"Ctrl+A", Ctrl(SDL_SCANCODE_A, SDLK_a), {1}},
        {"Ctrl+Z by the layout's key", Ctrl(SDL_SCANCODE_Y, SDLK_z), {26}},
        {"Alt+R", Alt(SDL_SCANCODE_R, SDLK_r, "r"), {0, 19}},
        {"Alt+P", Alt(SDL_SCANCODE_P, SDLK_p, "p"), {0, 25}},
        {"Alt+S", Alt(SDL_SCANCODE_S, SDLK_s, "s"), {0, 31}},
        {"Alt+C", Alt(SDL_SCANCODE_C, SDLK_c, "c"), {0, 46}},
        {"Alt+D", Alt(SDL_SCANCODE_D, SDLK_d, "d"), {0, 32}},
        {"Alt+R with CapsLock",
         With(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, Press(SDL_SCANCODE_R, SDLK_r, KMOD_RALT | KMOD_CAPS, "R")),
         {0, 19}},
        {"Alt+1", Alt(SDL_SCANCODE_1, SDLK_1, "1"), {0, 120}},
        {"Alt+0", Alt(SDL_SCANCODE_0, SDLK_0, "0"), {0, 129}},
        {"Alt+-", Alt(SDL_SCANCODE_MINUS, SDLK_MINUS, "-"), {0, 130}},
        {"Alt+=", Alt(SDL_SCANCODE_EQUALS, SDLK_EQUALS, "="), {0, 131}},
        {"F1", Press(SDL_SCANCODE_F1, SDLK_F1), {0, 59}},
        {"F3", Press(SDL_SCANCODE_F3, SDLK_F3), {0, 61}},
        {"F10", Press(SDL_SCANCODE_F10, SDLK_F10), {0, 68}},
        {"Home", Press(SDL_SCANCODE_HOME, SDLK_HOME), {0, 71}},
        {"Up", Press(SDL_SCANCODE_UP, SDLK_UP), {0, 72}},
        {"PgUp", Press(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {0, 73}},
        {"Left", Press(SDL_SCANCODE_LEFT, SDLK_LEFT), {0, 75}},
        {"Right", Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {0, 77}},
        {"End", Press(SDL_SCANCODE_END, SDLK_END), {0, 79}},
        {"Down", Press(SDL_SCANCODE_DOWN, SDLK_DOWN), {0, 80}},
        {"PgDn", Press(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {0, 81}},
        {"Ins", Press(SDL_SCANCODE_INSERT, SDLK_INSERT), {0, 82}},
        {"Del", Press(SDL_SCANCODE_DELETE, SDLK_DELETE), {0, 83}},
        {"Enter", Press(SDL_SCANCODE_RETURN, SDLK_RETURN), {13}},
        {"keypad Enter", Press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM), {13}},
        {"Backspace", Press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}},
        {"Tab", Press(SDL_SCANCODE_TAB, SDLK_TAB), {9}},
        {"Escape", Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}},
        {"keypad 1, NumLock on", Press(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, "1"), {'1'}},
        {"keypad 1, NumLock off", Press(SDL_SCANCODE_KP_1, SDLK_KP_1), {'1'}},
        {"keypad 8, NumLock off", Press(SDL_SCANCODE_KP_8, SDLK_KP_8), {'8'}},
        {"keypad point, NumLock off", Press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), {'.'}},
        {"keypad plus", Press(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM, "+"), {'+'}},
        {"held letter", Held(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b"), {'b'}},
        {"held arrow", Held(SDL_SCANCODE_UP, SDLK_UP), {0, 72}},
        {"held Alt+R",
         With(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, Held(SDL_SCANCODE_R, SDLK_r, KMOD_LALT, "r")),
         {0, 19}},
        {"Alt+Enter", Alt(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr), {}},
        {"F11", Press(SDL_SCANCODE_F11, SDLK_F11), {}},
    };
}

class KeyBytes : public SdlBackend {};

// Repeating has not been asked for here, so the held cases expect the bytes of a single press. The
// full-screen keys are in the table too, with no bytes expected.
TEST_F(KeyBytes, EachKeyGivesItsBytesOnce) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Bytes left over from an earlier case would otherwise be counted against this one.
        keybuffer::Clear();
        // The whole case is queued before the one pump, so downs, texts and ups are handled in
        // order within a single batch.
        for (const SDL_Event& e : c.events) Push(e);
        PumpNow();
        EXPECT_EQ(TakeKeys(), c.bytes);
        // A full-screen toggle changes the window; put it back for the next case.
        if (SDL_GetWindowFlags(sdl::Window()) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(sdl::Window(), 0);
    }
}

TEST_F(KeyBytes, AltEnterAndF11ToggleFullScreen) {
    // SDL's desktop full-screen flag contains the plain full-screen bit, so a nonzero result means
    // either kind of full screen.
    auto fullScreen = [] { return (SDL_GetWindowFlags(sdl::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    // The later checks follow a chain of toggles, which only means something if it starts from a
    // plain window.
    ASSERT_FALSE(fullScreen());
    for (const SDL_Event& e : Alt(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr)) Push(e);
    PumpNow();
    EXPECT_TRUE(fullScreen());
    for (const SDL_Event& e : Press(SDL_SCANCODE_F11, SDLK_F11)) Push(e);
    PumpNow();
    EXPECT_FALSE(fullScreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl::Window(), &w, &h);
    EXPECT_EQ(w, 640) << "back to the size it had";
    EXPECT_EQ(h, 480);
    // A held F11 toggles once, not once a repeat.
    for (const SDL_Event& e : Held(SDL_SCANCODE_F11, SDLK_F11)) Push(e);
    PumpNow();
    // The held key sends four downs. Had each one toggled, the window would have ended up windowed
    // again, so this check tells one toggle from four.
    EXPECT_TRUE(fullScreen());
    // Nothing has emptied the buffer since the test began, so this covers Alt+Enter and both uses
    // of F11.
    EXPECT_TRUE(keybuffer::Empty());
}

TEST_F(KeyBytes, HeldKeysRepeatOnlyWhileAskedTo) {
    backend::RepeatHeldKeys(true);
    for (const SDL_Event& e : Held(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b")) Push(e);
    for (const SDL_Event& e : Held(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)) Push(e);
    PumpNow();
    // Four downs give four bytes for each key. The letter also sent four texts, so a down and its
    // text must count as one keystroke, not two.
    EXPECT_EQ(TakeKeys(), (std::vector<uint8_t>{'b', 'b', 'b', 'b', 8, 8, 8, 8}));
    // F11 toggles once however long it is held, also then.
    for (const SDL_Event& e : Held(SDL_SCANCODE_F11, SDLK_F11)) Push(e);
    PumpNow();
    EXPECT_TRUE(SDL_GetWindowFlags(sdl::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Leaves full screen directly through SDL, without sending another key event.
    SDL_SetWindowFullscreen(sdl::Window(), 0);
    backend::RepeatHeldKeys(false);
    for (const SDL_Event& e : Held(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b")) Push(e);
    PumpNow();
    // The same events that gave four bytes above give one again, so switching repeats off takes
    // effect for the next key held.
    EXPECT_EQ(TakeKeys(), std::vector<uint8_t>{'b'});
}

TEST_F(KeyBytes, EventSeenByIdleWaitIsHandledByTheNextPump) {
    PumpNow();  // the pump just ran: without the wake-up the next one would wait
    for (const SDL_Event& e : Press(SDL_SCANCODE_X, SDLK_x, KMOD_NONE, "x")) Push(e);
    backend::WaitForInput();
    // One call has to be enough: the events were queued before the wait, which must notice them
    // without losing them.
    backend::ReadEventsAndPresent();
    EXPECT_EQ(TakeKeys(), std::vector<uint8_t>{'x'});
}

}  // namespace
