// The backend of the browser page: a canvas, the page's keyboard and pointer, a text
// field for names typed on a phone, and the speaker on WebAudio (page.js). The program's
// blocking loop runs as it is written: every wait hands control back to the browser
// (ASYNCIFY) until an event or a timer ends it.
// Implements:
//  [x] display: the canvas, sent the changed rectangles at most once a display refresh;
//      full screen; the screen's passing message told to the page in words
//  [x] keys while the screen has the focus, and the name field's keys in a text entry
//  [x] mouse: the pointer or a finger over the canvas, three buttons, a click shorter
//      than a poll still seen, the program's own arrow
//  [x] speaker: WebAudio, resting after a quiet spell until a gesture wakes it
//  [x] clock and waits: the browser's clock, and waits ended by an event or a timer
//  [x] problems shown on the page, console text on the browser's console
// Does not implement:
//  [ ] console input: a line read is always empty
//  [ ] tune files: the page's controls (web/) offer them, not this backend
//  [ ] refusing the driver or the fonts, or a heap with less room than the page's
//  [ ] an end from outside: nothing ends the program but itself; a closed page just stops
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/graphics/frame.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/overlay_text.h"
#include "platform/graphics/screen_changes.h"
#include "platform/input/code_page_437.h"
#include "platform/input/key_buffer.h"
#include "platform/machine/backend.h"
#include "platform/program_exit.h"
#include "platform/sound/speaker_timeline.h"
#include "platform/web/web_keys.h"

namespace {

EM_JS(void, PagePresent, (const uint8_t* frame, int x, int y, int w, int h),
      { Module.page.present(frame, x, y, w, h); });
EM_JS(void, PageToggleFullScreen, (), { Module.page.toggleFullScreen(); });
EM_JS(int, PageMouseState, (bool takePress), { return Module.page.mouseState(takePress); });
EM_JS(void, PageSpeaker, (double micros, int divisor, bool prompt), { Module.page.speaker(micros, divisor, prompt); });
EM_JS(void, PageRestSpeaker, (), { Module.page.restSpeaker(); });
EM_JS(bool, PageTakeSpeakerWoken, (), { return Module.page.takeSpeakerWoken(); });
EM_JS(void, PageTextEntry, (bool on), { Module.page.textEntry(on); });
EM_JS(void, PageShowMessage, (const char* text), { Module.page.showMessage(UTF8ToString(text)); });
EM_JS(void, PageInputArrived, (), { Module.page.inputArrived(); });
EM_JS(void, PageEnd, (), { Module.page.end(); });
EM_JS(void, PageReport, (const char* line), { Module.page.say('notice', UTF8ToString(line)); });
EM_JS(double, PageTimeOfDayMicros, (), {
    const d = new Date();
    return (((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds()) * 1000;
});
// millis < 0: only an event ends the wait. True when the time ran out, false on an event.
EM_ASYNC_JS(bool, PageWaitForEvent, (int millis), { return await Module.page.nextEvent(millis); });

// The browser shows a frame at its display's refresh; presenting more often shows nothing more.
constexpr int64_t FrameMicros = 16'667;
// The longest a poll that found nothing rests while the program draws on every pass (the
// record icon's blink).
constexpr int64_t InputIdleMicros = 4000;

struct State {
    bool open = false;
    bool ended = false;
    bool repeats = false;
    bool inputArrived = false;
    uint64_t drawnByLastWait = 0;
    bool redraw = true;
    int64_t lastPresent = -1'000'000;
    bool cursorVisible = false;
    presented::CursorSpot presentedCursor{false, 0, 0};
    uint16_t mouseX = 0, mouseY = 0, buttons = 0;
    bool pointerInside = false;
    uint16_t divisor = 0;
    int64_t silentSince = 0;
    bool speakerResting = true;
    // When a key or a pointer last came; a tone soon after answers it and sounds at once.
    int64_t inputAt = -synth::SpeakerTimeline::AnswerMicros;
    // The moment the wait just over was due to end, when its time ran out rather than an
    // event ending it; otherwise -1. Speaker changes made on waking are stamped with it:
    // the browser's timers fire late, and the program meant that moment.
    int64_t wakeDue = -1;
    // When that wait began: a change made on waking from a wait begun after the last input
    // is the program's own timing (a playback's first slot, after its break), not an answer.
    int64_t waitBegan = 0;
    int64_t lastStamp = 0;
    int64_t timeOfDayAtStart = 0;
    uint64_t toldOverlay = 0;
};

State state;
// Keys from the name field, handed to the key buffer one at a time as the entry takes
// them: a name pasted whole is not cut by the buffer's size, and what the field sends
// after the entry has ended never becomes notes.
std::deque<uint8_t> fieldKeys;
// What the canvas shows, as 0xAARRGGBB and as the canvas's RGBA bytes.
std::vector<uint32_t> frame(std::size_t{framebuffer::Width} * framebuffer::Height);
std::vector<uint32_t> rgba(frame.size());

void PassFieldKey() {
    if (!fieldKeys.empty() && keybuffer::Empty() && keybuffer::Push({fieldKeys.front()})) fieldKeys.pop_front();
}

EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const web::KeyPress press =
        web::TranslateKey({e->key, e->code, e->altKey != 0, e->ctrlKey != 0, e->repeat != 0}, state.repeats);
    if (state.ended) return false;
    if (press.toggleFullScreen) {
        PageToggleFullScreen();
    } else if (press.count > 0) {
        keybuffer::Push(press.bytes, press.count);
        state.inputArrived = true;
        state.inputAt = backend::MonotonicMicros();
        PageInputArrived();
    }
    return press.keepFromBrowser;
}

// Reads the page's mouse: position over the canvas, buttons, and whether it is over it.
// Only a read for the program takes a quick click that has already ended.
void ReadMouse(bool takePress) {
    const int packed = PageMouseState(takePress);
    const uint16_t x = packed & 1023, y = (packed >> 10) & 511, buttons = (packed >> 19) & 7;
    const bool inside = (packed >> 22) & 1;
    if (x != state.mouseX || y != state.mouseY || buttons != state.buttons || inside != state.pointerInside) {
        state.inputArrived = true;
        state.inputAt = backend::MonotonicMicros();
    }
    state.mouseX = x;
    state.mouseY = y;
    state.buttons = buttons;
    state.pointerInside = inside;
}

presented::CursorSpot CursorNow() {
    if (!state.cursorVisible || !state.pointerInside) return {false, 0, 0};
    return {true, state.mouseX, state.mouseY};
}

bool PresentWanted(const presented::CursorSpot& cursor) {
    return state.redraw || framebuffer::HasChanges() || cursor != state.presentedCursor;
}

// ARGB words to the canvas's R, G, B, A bytes, for one rectangle.
void SendRect(const framebuffer::Rect& r) {
    for (int y = r.y1; y <= r.y2; ++y) {
        const std::size_t row = std::size_t(y) * framebuffer::Width;
        for (int x = r.x1; x <= r.x2; ++x) {
            const uint32_t c = frame[row + x];
            rgba[row + x] = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
        }
    }
    PagePresent(reinterpret_cast<const uint8_t*>(rgba.data()), r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
}

// The screen's passing message, told to the page in words while it shows.
void TellOverlayText() {
    if (overlaytext::Version() == state.toldOverlay) return;
    state.toldOverlay = overlaytext::Version();
    PageShowMessage(cp437::ToUtf8(overlaytext::Text()).c_str());
}

void PresentIfDue(int64_t now) {
    TellOverlayText();
    const presented::CursorSpot cursor = CursorNow();
    if (!PresentWanted(cursor) || now - state.lastPresent < FrameMicros) return;
    if (state.redraw) {
        framebuffer::TakeChanges();
        presented::ComposeFrame(framebuffer::Screen(), cursor, frame.data());
        SendRect({0, 0, framebuffer::Width - 1, framebuffer::Height - 1});
        state.lastPresent = now;
    } else {
        const framebuffer::RectSet changed = presented::UpdateFrame(framebuffer::Screen(), framebuffer::TakeChanges(),
                                                                    state.presentedCursor, cursor, frame.data());
        for (const framebuffer::Rect& r : changed) SendRect(r);
        if (!changed.Empty()) state.lastPresent = now;
    }
    state.redraw = false;
    state.presentedCursor = cursor;
}

bool TakeArrivedInput() {
    const bool arrived = state.inputArrived;
    state.inputArrived = false;
    return arrived;
}

int64_t SpeakerRestDue() {
    return state.speakerResting || state.divisor != 0 ? -1 : state.silentSince + synth::SpeakerTimeline::QuietMicros;
}

// A gesture woke the page's speaker, as browsers ask: it rests again after a quiet spell.
void TakeSpeakerWoken(int64_t now) {
    if (!PageTakeSpeakerWoken() || !state.speakerResting) return;
    state.speakerResting = false;
    state.silentSince = now;
}

void RestSpeakerIfDue(int64_t now) {
    TakeSpeakerWoken(now);
    const int64_t due = SpeakerRestDue();
    if (due < 0 || now < due) return;
    state.speakerResting = true;
    PageRestSpeaker();
}

void SetSpeaker(uint16_t divisor) {
    const int64_t now = backend::MonotonicMicros();
    const bool timed = state.wakeDue >= 0 && state.waitBegan > state.inputAt;
    const bool prompt = !timed && now - state.inputAt < synth::SpeakerTimeline::AnswerMicros;
    const int64_t stamp = timed ? std::max(state.wakeDue, state.lastStamp) : now;
    state.lastStamp = stamp;
    state.divisor = divisor;
    state.speakerResting = false;
    if (divisor == 0) state.silentSince = now;
    PageSpeaker(static_cast<double>(stamp), divisor, prompt);
}

int WaitMillis(int64_t micros) { return static_cast<int>(std::max<int64_t>(1, micros / 1000)); }

// A wait of the program's clock, due to end at `due`.
void WaitUntil(int64_t millis, int64_t due) {
    const int64_t began = backend::MonotonicMicros();
    const bool timedOut = PageWaitForEvent(static_cast<int>(millis));
    if (!timedOut) return;
    state.wakeDue = std::min(due, backend::MonotonicMicros());
    state.waitBegan = began;
}

}  // namespace

namespace backend {

void Start() {
    CloseDisplay();
    state = State{};
    fieldKeys.clear();
    state.timeOfDayAtStart = static_cast<int64_t>(PageTimeOfDayMicros());
}

// Keys reach the program only while its screen has the focus; the page's controls keep theirs.
constexpr const char* KeyTarget = "#screen";

bool OpenDisplay() {
    emscripten_set_keydown_callback(KeyTarget, nullptr, false, KeyDown);
    state.open = true;
    state.redraw = true;
    return true;
}

void CloseDisplay() {
    if (!state.open) return;
    emscripten_set_keydown_callback(KeyTarget, nullptr, false, nullptr);
    state.open = false;
    state.ended = true;
    // The last frame stays on the page, with the word that the program has ended.
    PresentIfDue(MonotonicMicros() + FrameMicros);
    PageEnd();
}

bool AcceptsDriverRegistration() { return true; }
bool AcceptsFontRegistration() { return true; }

// Keys reach the buffer as their events come; the mouse is read here.
void ReadEvents() {
    if (!state.open) return;
    ReadMouse(false);
    PassFieldKey();
}

void ReadEventsAndPresent() {
    ReadEvents();
    if (state.open) PresentIfDue(MonotonicMicros());
}

void IdleWait(int64_t maxMicros) {
    state.wakeDue = -1;
    const int64_t now = MonotonicMicros();
    RestSpeakerIfDue(now);
    if (TakeArrivedInput()) return;
    // A wait may last many hundredths: what falls due meanwhile (a frame drawn before it,
    // the speaker's rest) ends it sooner.
    int64_t rest = maxMicros;
    if (state.open && PresentWanted(CursorNow())) rest = std::min(rest, state.lastPresent + FrameMicros - now);
    const int64_t restDue = SpeakerRestDue();
    if (restDue >= 0) rest = std::min(rest, restDue - now);
    WaitUntil(WaitMillis(rest), now + maxMicros);
}

void WaitForInput() {
    state.wakeDue = -1;
    const int64_t now = MonotonicMicros();
    RestSpeakerIfDue(now);
    if (TakeArrivedInput()) return;
    const bool drawing = framebuffer::ChangeCount() != state.drawnByLastWait;
    state.drawnByLastWait = framebuffer::ChangeCount();
    const bool presenting = state.open && PresentWanted(CursorNow());
    if (!drawing && !presenting) {
        // Nothing to show and nothing to read: only an event changes that, once the
        // speaker has gone to rest.
        const int64_t rest = SpeakerRestDue();
        PageWaitForEvent(rest < 0 ? -1 : WaitMillis(rest - now + 999));
        return;
    }
    const int64_t due = presenting ? state.lastPresent + FrameMicros - now : InputIdleMicros;
    PageWaitForEvent(WaitMillis(std::clamp<int64_t>(due, 1000, InputIdleMicros)));
}

// A held key repeats only in a text entry, which is also when the page offers its name
// field.
void RepeatHeldKeys(bool on) {
    state.repeats = on;
    fieldKeys.clear();
    PageTextEntry(on);
}

int64_t MonotonicMicros() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

int64_t StartTimeOfDayMicros() { return state.timeOfDayAtStart; }

void SpeakerTone(uint16_t, uint16_t divisor) { SetSpeaker(divisor); }

// Silence when already silent changes nothing, so a break runs from its first off.
void SpeakerSilent() {
    if (state.divisor != 0) SetSpeaker(0);
}

void MouseState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
    ReadMouse(true);
    buttons = state.buttons;
    x = state.mouseX;
    y = state.mouseY;
}

void CursorRequest(bool, bool visible) { state.cursorVisible = visible; }

void ConsoleWrite(const std::string& text) { std::fputs(text.c_str(), stdout); }

std::string ConsoleReadLine() { return {}; }

void ReportProblem(const std::string& line) { PageReport(line.c_str()); }

bool HeapHasRoom(std::size_t) { return true; }

}  // namespace backend

// What the page's name field sends (page.js).
extern "C" {

// One typed character, in UTF-8: whether the screen has a byte for it.
EMSCRIPTEN_KEEPALIVE int PageTypeCharacter(const char* utf8) {
    const std::string bytes = cp437::FromUtf8(utf8);
    if (bytes.size() != 1 || !state.repeats) return 0;
    fieldKeys.push_back(static_cast<uint8_t>(bytes[0]));
    return 1;
}

// Backspace, Enter, Tab or Escape.
EMSCRIPTEN_KEEPALIVE void PageTypeKey(int byte) {
    if (state.repeats) fieldKeys.push_back(static_cast<uint8_t>(byte));
}

}  // extern "C"
