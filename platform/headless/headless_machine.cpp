// The headless machine, for the tests and the companions: the program runs on a script
// and a virtual clock, and what it shows and sounds is kept to be looked at.
// Implements:
//  [x] keys, mouse states, a closed window, dropped tune files and calls, each at its
//      moment of virtual time
//  [x] the clock: virtual, a set step at each reading and each wait (or what the wait
//      allows, when asked)
//  [x] the speaker, the cursor requests, presents and clock rests, each in a log
//  [x] the screen as an array of palette colours (Pixel, and a PNG in png_writer.cpp)
//  [x] console text kept and console lines queued; problems kept
//  [x] a display that cannot be opened, a refused driver or fonts, a small heap and a
//      time limit, when a test asks for them
// Does not implement:
//  [ ] a window, sound or a wait: nothing is drawn beyond the array, nothing sounds,
//      and nothing takes real time
//  [ ] the cursor's arrow on the screen array, key repeat (only whether it was asked)
#include <algorithm>
#include <memory>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen_changes.h"
#include "platform/headless/headless.h"
#include "platform/input/key_buffer.h"
#include "platform/input/tune_request.h"
#include "platform/machine/backend.h"
#include "platform/program_exit.h"

namespace headless {

namespace {

// Which fields count depends on kind: Keys and Drop use text, Mouse uses buttons, x and y, Call
// uses action, and Close needs only the time.
struct ScriptEvent {
    int64_t micros;
    enum Kind { Keys, Mouse, Close, Drop, Call } kind;
    std::string text;  // key bytes, or a dropped file's path
    uint16_t buttons = 0, x = 0, y = 0;
    std::function<void()> action;
};

struct Options {
    int64_t startTimeOfDay = Seconds(12 * 3600);
    int64_t clockQuantum = 100;
    int64_t idleQuantum = Millis(1);
    bool idleAsAllowed = false;
    int64_t timeLimit = Seconds(600);
    bool noDisplay = false;
    bool refuseDriver = false;
    bool refuseFont = false;
    std::size_t heapLimit = SIZE_MAX;
};

struct Run {
    int64_t now = 0;
    std::size_t nextEvent = 0;
    bool timedOut = false;
    bool displayOpen = false;
    uint16_t buttons = 0, x = 0, y = 0;
    bool keysRepeat = false;
    std::vector<SpeakerEvent> speaker;
    std::vector<CursorEvent> cursor;
    std::string console;
    std::string report;
    std::vector<MachineEvent> machine;
    uint64_t presentedChanges = 0;  // the screen's change count at the last present
};

Options options;
std::vector<ScriptEvent> script;
std::vector<std::string> consoleInput;
Run run;

void AddEvent(ScriptEvent event) {
    // upper_bound finds the place after events of equal time, which keeps insertion order: with
    // events at 100, 100 and 200, another at 100 goes in at index 2.
    auto at = std::upper_bound(script.begin(), script.end(), event.micros,
                               [](int64_t t, const ScriptEvent& e) { return t < e.micros; });
    script.insert(at, std::move(event));
}

}  // namespace

void Reset() {
    options = Options{};
    script.clear();
    consoleInput.clear();
    run = Run{};
}

void SetTimeOfDay(int hour, int minute, int second, int hundredths) {
    // 12:30:15 and 50 hundredths gives 45,015 seconds plus 500,000 microseconds, so
    // 45,015,500,000.
    options.startTimeOfDay = Seconds(hour * 3600 + minute * 60 + second) + Centis(hundredths);
}
void SetClockQuantum(int64_t micros) { options.clockQuantum = micros; }
void SetIdleQuantum(int64_t micros) { options.idleQuantum = micros; }
void SetIdleAsAllowed(bool allowed) { options.idleAsAllowed = allowed; }
void SetTimeLimit(int64_t micros) { options.timeLimit = micros; }
void SetNoDisplay(bool none) { options.noDisplay = none; }
void SetRefuseDriverRegistration(bool refuse) { options.refuseDriver = refuse; }
void SetRefuseFontRegistration(bool refuse) { options.refuseFont = refuse; }
void SetHeapLimit(std::size_t bytes) { options.heapLimit = bytes; }
void QueueConsoleLine(const std::string& line) { consoleInput.push_back(line); }

void KeysAt(int64_t micros, const std::string& bytes) {
    AddEvent(ScriptEvent{micros, ScriptEvent::Keys, bytes, 0, 0, 0, {}});
}

void MouseAt(int64_t micros, uint16_t buttons, uint16_t x, uint16_t y) {
    AddEvent(ScriptEvent{micros, ScriptEvent::Mouse, {}, buttons, x, y, {}});
}

void ClickAt(int64_t micros, uint16_t x, uint16_t y, int64_t holdMicros) {
    // Press and release are separate events; if both are due in one ReadEvents call, only the
    // released state is left for MouseState to report.
    MouseAt(micros, 1, x, y);
    MouseAt(micros + holdMicros, 0, x, y);
}

void CloseWindowAt(int64_t micros) { AddEvent(ScriptEvent{micros, ScriptEvent::Close, {}, 0, 0, 0, {}}); }

void DropFileAt(int64_t micros, const std::string& path) {
    AddEvent(ScriptEvent{micros, ScriptEvent::Drop, path, 0, 0, 0, {}});
}

void CallAt(int64_t micros, std::function<void()> action) {
    AddEvent(ScriptEvent{micros, ScriptEvent::Call, {}, 0, 0, 0, std::move(action)});
}

int64_t Now() { return run.now; }
bool TimedOut() { return run.timedOut; }
bool DisplayOpen() { return run.displayOpen; }
bool HeldKeysRepeat() { return run.keysRepeat; }
const std::vector<SpeakerEvent>& SpeakerLog() { return run.speaker; }
const std::vector<CursorEvent>& CursorLog() { return run.cursor; }
const std::vector<MachineEvent>& MachineLog() { return run.machine; }
std::string ConsoleOutput() { return run.console; }
std::string BackendReport() { return run.report; }
std::size_t ConsoleLinesLeft() { return consoleInput.size(); }

uint8_t Pixel(int x, int y) {
    // Off the screen reads as palette index 0, so a caller cannot tell it from a real pixel of
    // that index.
    if (x < 0 || x >= framebuffer::Width || y < 0 || y >= framebuffer::Height) return 0;
    return framebuffer::Screen()[y * framebuffer::Width + x];
}

}  // namespace headless

namespace backend {

using headless::options;
using headless::run;
using headless::script;

// nextEvent returns to 0, so the kept script plays from its beginning; console lines already read
// are not put back.
void Start() { run = headless::Run{}; }

bool OpenDisplay() {
    if (options.noDisplay) {
        run.report += "no display could be opened\n";
        return false;
    }
    run.displayOpen = true;
    return true;
}

void CloseDisplay() { run.displayOpen = false; }

bool AcceptsDriverRegistration() { return !options.refuseDriver; }
bool AcceptsFontRegistration() { return !options.refuseFont; }

void ReadEvents() {
    // A run exactly at its limit goes on. The flag is set before the halt and keeps a later call
    // from halting again.
    if (run.now > options.timeLimit && !run.timedOut) {
        run.timedOut = true;
        platform::HaltProgram(headless::TimeLimitExitCode);
    }
    // Events fire late rather than early: with time moving from 0 in steps of 100, one set for
    // 1,050 fires at 1,100 at the soonest, and the log carries that later time.
    while (run.nextEvent < script.size() && script[run.nextEvent].micros <= run.now) {
        // A copy: an action may add script events while it runs.
        const headless::ScriptEvent event = script[run.nextEvent++];
        switch (event.kind) {
            case headless::ScriptEvent::Keys:
                // The whole string goes in at once and gets a single log entry.
                for (char b : event.text) keybuffer::Push({static_cast<uint8_t>(b)});
                run.machine.push_back({run.now, headless::MachineEvent::KeysQueued});
                break;
            case headless::ScriptEvent::Mouse:
                run.buttons = event.buttons;
                run.x = event.x;
                run.y = event.y;
                break;
            case headless::ScriptEvent::Close: platform::HaltProgram(0);
            case headless::ScriptEvent::Drop: platform::OfferTune(event.text); break;
            case headless::ScriptEvent::Call: event.action(); break;
        }
    }
}

// A present shows what changed on the screen since the one before; the log keeps when.
void ReadEventsAndPresent() {
    ReadEvents();
    // Comparing counts leaves the marked rectangles untaken; however many markings came since the
    // last present, they log one entry.
    if (framebuffer::ChangeCount() == run.presentedChanges) return;
    run.presentedChanges = framebuffer::ChangeCount();
    run.machine.push_back({run.now, headless::MachineEvent::Present});
}

// Virtual time moves by the set quantum, whatever the caller would accept, so tests
// control the clock's grain; or, when asked, by just what the caller accepts.
void IdleWait(int64_t maxMicros) {
    run.machine.push_back({run.now, headless::MachineEvent::ClockRest});
    run.now += options.idleAsAllowed ? std::max<int64_t>(maxMicros, 1) : options.idleQuantum;
}

// Nothing but the script's next event would end this wait: the quantum keeps virtual
// time moving towards it.
void WaitForInput() { run.now += options.idleQuantum; }

int64_t MonotonicMicros() {
    // Time moves before it is returned, so a loop that only polls the clock still gets on: by
    // default a run's first reading is 100 and the next 200, if nothing waits before or between.
    run.now += options.clockQuantum;
    return run.now;
}

int64_t StartTimeOfDayMicros() { return options.startTimeOfDay; }

void SpeakerTone(uint16_t hz, uint16_t divisor) {
    run.speaker.push_back({run.now, hz, divisor});
    run.machine.push_back({run.now, headless::MachineEvent::Speaker});
}
void SpeakerSilent() {
    run.speaker.push_back({run.now, 0, 0});
    run.machine.push_back({run.now, headless::MachineEvent::Speaker});
}

void MouseState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
    buttons = run.buttons;
    x = run.x;
    y = run.y;
}

void CursorRequest(bool show, bool visible) { run.cursor.push_back({run.now, show, visible}); }

void RepeatHeldKeys(bool on) { run.keysRepeat = on; }

void ConsoleWrite(const std::string& text) { run.console += text; }

void ReportProblem(const std::string& line) { run.report += line + "\n"; }

std::string ConsoleReadLine() {
    // With no line queued the caller gets an empty string at once instead of waiting.
    if (headless::consoleInput.empty()) return {};
    std::string line = headless::consoleInput.front();
    headless::consoleInput.erase(headless::consoleInput.begin());
    return line;
}

// The limit holds for each request by itself, as nothing is added up: with 1,000 bytes allowed,
// two requests of 800 both pass.
bool HeapHasRoom(std::size_t bytes) { return bytes <= options.heapLimit; }

}  // namespace backend
