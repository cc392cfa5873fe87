// The backend of the real program: an SDL2 window, keyboard, mouse and audio device.
// Implements:
//  [x] display: a window scaled by whole steps and letterboxed, full screen on F11 or
//      Alt+Enter, the changed rectangles presented at most once a display refresh
//  [x] keys: PC key bytes and scan codes from SDL's keys and text; held keys repeat
//      only when asked
//  [x] mouse: three buttons, a click shorter than a poll still seen, the program's own
//      arrow over the screen and the desktop's pointer over the bars
//  [x] speaker: the sound card, or the PC speaker device that TONQUILL_SPEAKER names
//  [x] clock and waits: the monotonic clock; waits sleep until an event or what is due
//  [x] tune files dropped on the window; the window's icon and class for the desktop
//  [x] console and problems on the terminal (terminal.cpp)
//  [x] the end: a closed window, or a display server that went away
// Does not implement:
//  [ ] refusing the driver or the fonts, or a heap with less room than the process's
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/backend_rules.h"
#include "platform/graphics/frame.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen_changes.h"
#include "platform/input/key_buffer.h"
#include "platform/input/tune_request.h"
#include "platform/machine/backend.h"
#include "platform/program_exit.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/input_pacing.h"
#include "platform/sdl/key_translate.h"
#include "platform/sdl/monotonic_clock.h"
#include "platform/sdl/pending_wakeup.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/quiet_libraries.h"
#include "platform/sdl/real_window_size.h"
#include "platform/sdl/window.h"
#include "platform/sound/pc_speaker_device.h"
#include "platform/sound/speaker_output.h"

namespace {

constexpr int64_t PumpIntervalMicros = 1000;
// With no window to wait on, a poll that found nothing rests this long.
constexpr int64_t InputIdleMicros = 4000;
// Far longer than the X server takes to deliver SDL's wakeup, short enough not to hold up
// the end when the wait sent none.
constexpr int WakeupMillis = 100;

struct State {
    sdl::KeyTranslator keys;
    int64_t lastPump = -PumpIntervalMicros;
    bool eventWaiting = false;     // IdleWait saw one: pump at once
    bool inputArrived = false;     // a key or the mouse changed since the last idle wait
    uint64_t drawnByLastWait = 0;  // the screen's change count when the last input wait began
    uint16_t buttons = 0;
    uint16_t pressed = 0;  // pressed since the last read, so a click within one pump still counts
    int64_t pressedAt = 0;
    int mouseX = 0, mouseY = 0;  // window coordinates
    bool pointerInside = false;  // no arrow while the pointer is elsewhere
    bool cursorVisible = false;
    bool redraw = true;                // the window lost its contents or changed size
    int64_t lastPresent = -1'000'000;  // long ago: the first frame shows at once
    presented::CursorSpot presentedCursor{false, 0, 0};
    bool closing = false;  // the window was closed: the program is ending, pump no more
    const SpeakerOutput* speaker = nullptr;
    bool speakerPending = false;  // the audio device opens once the first frame shows
    bool wakeupPending = false;   // the last wait ended on an event: SDL's wakeup may be on its way
};

State state;
std::vector<uint32_t> frame(std::size_t{framebuffer::Width} * framebuffer::Height);

// The sound card opens once the first frame shows: connecting to the sound server takes
// a while, and the window comes first.
const SpeakerOutput SoundCardOutput{
    "sound card",
    [](const std::string&) { return true; },
    [](const std::string&) { return state.speakerPending = true; },
    sdl::CloseSpeaker,
    [](uint16_t, uint16_t divisor) { sdl::SpeakerDivisor(divisor); },
    sdl::SpeakerSilence,
};

// TONQUILL_SPEAKER chooses: a device it names, else the sound card.
const SpeakerOutput SpeakerOutputs[] = {pcspeaker::DeviceOutput, SoundCardOutput};

[[noreturn]] void EndProgram(int code = 0) {
    state.closing = true;
    throw platform::ProgramExit{code};
}

// As a mouse driver reports them: bit 0 left, bit 1 right, bit 2 middle.
uint16_t ButtonBit(uint8_t button) {
    if (button == SDL_BUTTON_LEFT) return 1;
    if (button == SDL_BUTTON_RIGHT) return 2;
    if (button == SDL_BUTTON_MIDDLE) return 4;
    return 0;
}

// Over the letterbox bars the desktop's pointer shows where the pointer is; the arrow
// shows only over the screen.
bool PointerOnScreen() {
    return state.pointerInside && sdl::OnScreen(sdl::WindowGeometry(), state.mouseX, state.mouseY);
}

void FitPointer() { sdl::ShowDesktopPointer(!PointerOnScreen()); }

void PointerAt(int x, int y) {
    state.mouseX = x;
    state.mouseY = y;
    // While a button is held the window keeps getting the pointer, also outside it.
    const sdl::Geometry& g = sdl::WindowGeometry();
    state.pointerInside = x >= 0 && y >= 0 && x < g.windowW && y < g.windowH;
    FitPointer();
}

// A window that moved or changed size under a still pointer gets no motion event.
void PointerFromDisplay() {
    int x = 0, y = 0;
    if (sdl::RealPointerPosition(sdl::Window(), x, y))
        PointerAt(x, y);
    else
        FitPointer();
}

void HandleWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE: EndProgram();
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            sdl::Refit();
            PointerFromDisplay();
            state.redraw = true;
            break;
        case SDL_WINDOWEVENT_MOVED: PointerFromDisplay(); break;
        case SDL_WINDOWEVENT_EXPOSED: state.redraw = true; break;
        case SDL_WINDOWEVENT_ENTER: state.pointerInside = true; break;
        case SDL_WINDOWEVENT_LEAVE: state.pointerInside = false; break;
        default: break;
    }
}

void PushKeys(const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) keybuffer::Push(bytes.data(), static_cast<int>(bytes.size()));
}

void Handle(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEMOTION ||
        e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_DROPFILE)
        state.inputArrived = true;
    switch (e.type) {
        case SDL_QUIT:
            if (!sdl::WaylandDisplayLost()) EndProgram();
            std::fputs("tonquill: the connection to the Wayland compositor was lost; ending\n", stderr);
            EndProgram(1);
        case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
        case SDL_RENDER_TARGETS_RESET: state.redraw = true; break;
        case SDL_KEYDOWN: {
            const sdl::KeyPress press = state.keys.KeyDown(e.key);
            if (press.toggleFullScreen) {
                sdl::ToggleFullScreen();
                PointerFromDisplay();
                state.redraw = true;
            } else if (press.count > 0) {
                keybuffer::Push(press.bytes, press.count);
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (uint8_t b : state.keys.Text(e.text.text)) keybuffer::Push({b});
            break;
        case SDL_MOUSEMOTION: PointerAt(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            PointerAt(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                state.buttons |= ButtonBit(e.button.button);
                state.pressed |= ButtonBit(e.button.button);
                state.pressedAt = backend::MonotonicMicros();
            } else {
                state.buttons &= static_cast<uint16_t>(~ButtonBit(e.button.button));
            }
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (e.adevice.iscapture == 0) sdl::SpeakerDeviceRemoved(e.adevice.which);
            break;
        case SDL_DROPFILE:
            platform::OfferTune(e.drop.file);
            SDL_free(e.drop.file);
            break;
        default: break;
    }
}

presented::CursorSpot CursorNow() {
    if (!state.cursorVisible || !PointerOnScreen()) return {false, 0, 0};
    const sdl::ScreenPoint p = sdl::WindowToScreen(sdl::WindowGeometry(), state.mouseX, state.mouseY);
    return {true, p.x, p.y};
}

// Input that a poll took in may not have been looked at yet (a key found by the mouse
// poll): the caller gets to it before anything waits.
bool TakeArrivedInput() {
    const bool arrived = state.inputArrived;
    state.inputArrived = false;
    return arrived;
}

// A wait that times out has pumped the window's events just before: none is pending, and
// the next poll need not ask the X server again.
void WaitForEvent(int millis) {
    state.wakeupPending = SDL_WaitEventTimeout(nullptr, millis) == 1;
    if (state.wakeupPending)
        state.eventWaiting = true;
    else
        state.lastPump = backend::MonotonicMicros();
}

bool PresentWanted(const presented::CursorSpot& cursor) {
    return state.redraw || framebuffer::HasChanges() || cursor != state.presentedCursor;
}

void PresentIfDue(int64_t now) {
    const presented::CursorSpot cursor = CursorNow();
    if (!PresentWanted(cursor)) return;
    if (now - state.lastPresent < sdl::FrameMicros()) return;
    const sdl::Viewport& viewport = sdl::WindowGeometry().screen;
    if (state.redraw) {
        framebuffer::TakeChanges();
        presented::ComposeFrame(framebuffer::Screen(), cursor, frame.data());
        sdl::PresentWhole(frame.data(), viewport);
        state.lastPresent = now;
    } else {
        const framebuffer::RectSet changed = presented::UpdateFrame(framebuffer::Screen(), framebuffer::TakeChanges(),
                                                                    state.presentedCursor, cursor, frame.data());
        // A change undone before it was shown (a blink back at the phase on screen) sends nothing.
        if (!changed.Empty()) {
            sdl::PresentRects(frame.data(), changed, viewport);
            state.lastPresent = now;
        }
    }
    state.redraw = false;
    state.presentedCursor = cursor;
    if (state.speakerPending) {
        // Connecting to the sound server takes a while; the window shows first.
        state.speakerPending = false;
        sdl::OpenSpeaker();
    }
}

}  // namespace

namespace backend {

void Start() {
    CloseDisplay();
    state = State{};
    sdl::RestartClock();
}

bool OpenDisplay() {
    sdl::QuietLibraries();
    if (!sdl::OpenWindow()) return false;
    // After SDL's start, so that its own signal handlers are the ones the speaker's pass on to.
    state.speaker = OpenSpeakerOutput(SpeakerOutputs, SpeakerSetting());
    sdl::EndOnDisplayLoss([] {
        if (state.speaker != nullptr) state.speaker->close();
    });
    state.redraw = true;
    return true;
}

void CloseDisplay() {
    if (!sdl::WindowOpen()) return;
    if (state.speaker != nullptr) state.speaker->close();
    if (state.wakeupPending) sdl::AwaitPendingWakeup(sdl::Window(), WakeupMillis);
    sdl::CloseWindow();
    SDL_Quit();
}

bool AcceptsDriverRegistration() { return true; }
bool AcceptsFontRegistration() { return true; }

void ReadEvents() {
    if (!sdl::WindowOpen() || state.closing) return;
    const int64_t now = MonotonicMicros();
    if (state.eventWaiting || now - state.lastPump >= PumpIntervalMicros) {
        state.eventWaiting = false;
        state.lastPump = now;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
                sdl::SpeakerHeardInput(now);
            if (e.type != SDL_TEXTINPUT) PushKeys(state.keys.Unanswered());
            Handle(e);
        }
        PushKeys(state.keys.Unanswered());
    }
}

void ReadEventsAndPresent() {
    ReadEvents();
    if (!sdl::WindowOpen() || state.closing) return;
    PresentIfDue(MonotonicMicros());
}

void IdleWait(int64_t maxMicros) {
    const int64_t now = MonotonicMicros();
    sdl::TendSpeaker(now);
    if (TakeArrivedInput()) return;
    if (!sdl::WindowOpen()) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(maxMicros, 1000)));
        return;
    }
    // A wait may last many hundredths: what falls due meanwhile (a frame drawn before it,
    // the speaker's rest) ends it sooner.
    WaitForEvent(sdl::WaitMillis(sdl::ClockRestMicros(
        {now, state.lastPresent, sdl::FrameMicros(), false, PresentWanted(CursorNow()), sdl::SpeakerDue()},
        maxMicros)));
}

void WaitForInput() {
    sdl::TendSpeaker(MonotonicMicros());
    if (TakeArrivedInput()) return;
    if (!sdl::WindowOpen()) {
        std::this_thread::sleep_for(std::chrono::microseconds(InputIdleMicros));
        return;
    }
    // A loop that draws on every pass (the record icon's blink) draws after its poll: it
    // is busy while it drew anything since its last wait.
    const bool drawing = framebuffer::ChangeCount() != state.drawnByLastWait;
    state.drawnByLastWait = framebuffer::ChangeCount();
    WaitForEvent(sdl::WaitMillis(sdl::InputPauseMicros({MonotonicMicros(), state.lastPresent, sdl::FrameMicros(),
                                                        drawing, PresentWanted(CursorNow()), sdl::SpeakerDue()})));
}

void SpeakerTone(uint16_t hz, uint16_t divisor) {
    if (state.speaker != nullptr) state.speaker->tone(hz, divisor);
}

void SpeakerSilent() {
    if (state.speaker != nullptr) state.speaker->silence();
}

void MouseState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
    const sdl::ScreenPoint p = sdl::WindowToScreen(sdl::WindowGeometry(), state.mouseX, state.mouseY);
    buttons = state.buttons;
    if (MonotonicMicros() - state.pressedAt <= backend_rules::QuickClickMicros) buttons |= state.pressed;
    state.pressed = 0;
    x = static_cast<uint16_t>(p.x);
    y = static_cast<uint16_t>(p.y);
}

void CursorRequest(bool, bool visible) { state.cursorVisible = visible; }

void RepeatHeldKeys(bool on) { state.keys.RepeatHeldKeys(on); }

bool HeapHasRoom(std::size_t) { return true; }

}  // namespace backend
