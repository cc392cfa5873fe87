// The headless machine: no window and no sound device, but key bytes and mouse states at
// virtual times, a virtual clock, logs of the speaker and the cursor requests, and the
// screen array. The tests drive the program on it, and tonquill-export runs the recorder
// on it to play a tune back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

constexpr int64_t Millis(int64_t ms) { return ms * 1000; }
constexpr int64_t Centis(int64_t cs) { return cs * 10'000; }
constexpr int64_t Seconds(int64_t s) { return s * 1'000'000; }

// Exit code of a run that reached its time limit without ending by itself.
constexpr int TimeLimitExitCode = 124;

struct SpeakerEvent {
    int64_t micros;
    uint16_t hz;  // 0: the speaker was silenced
    uint16_t divisor;
};

// What the machine did, in order: key bytes reaching the key buffer, a present of a
// changed screen, a speaker call, a rest of a clock reading (where a real machine would
// sleep and wake again).
struct MachineEvent {
    int64_t micros;
    enum Kind { KeysQueued, Present, Speaker, ClockRest } kind;
};

struct CursorEvent {
    int64_t micros;
    bool show;
    bool visible;
};

// Forgets the script, the options and the logs: a new machine for the next run.
void Reset();

// Machine options, kept until Reset.
void SetTimeOfDay(int hour, int minute, int second, int hundredths);
void SetClockQuantum(int64_t micros);  // every clock reading advances virtual time
void SetIdleQuantum(int64_t micros);   // every idle wait advances virtual time
// A rest on the clock lasts as long as its caller allows instead, as on a machine where
// nothing comes to end it: it reaches the end of the wait, or the clock's next hundredth,
// exactly.
void SetIdleAsAllowed(bool allowed);
void SetTimeLimit(int64_t micros);
void SetNoDisplay(bool none);
void SetRefuseDriverRegistration(bool refuse);
void SetRefuseFontRegistration(bool refuse);
void SetHeapLimit(std::size_t bytes);
void QueueConsoleLine(const std::string& line);

// The script. Events fire in time order (insertion order at equal times) once
// virtual time reaches them.
void KeysAt(int64_t micros, const std::string& bytes);
void MouseAt(int64_t micros, uint16_t buttons, uint16_t x, uint16_t y);
void CloseWindowAt(int64_t micros);
// A file dropped on the window: the path as the desktop hands it over.
void DropFileAt(int64_t micros, const std::string& path);
void CallAt(int64_t micros, std::function<void()> action);
// A left click: press at `micros`, release `holdMicros` later, at the same place.
void ClickAt(int64_t micros, uint16_t x, uint16_t y, int64_t holdMicros = Centis(5));

// What the run did.
int64_t Now();
bool TimedOut();
bool DisplayOpen();
// Whether the program has asked for held keys to repeat.
bool HeldKeysRepeat();
const std::vector<SpeakerEvent>& SpeakerLog();
const std::vector<CursorEvent>& CursorLog();
const std::vector<MachineEvent>& MachineLog();
std::string ConsoleOutput();
std::string BackendReport();  // what the backend itself told the user
std::size_t ConsoleLinesLeft();

uint8_t Pixel(int x, int y);
bool WritePng(const std::string& path);
// The screen as the bytes of a PNG file, the same bytes WritePng writes.
bool EncodePng(std::vector<uint8_t>& bytes);
// Any picture of palette indices, rows of `width`, each pixel a scale x scale block.
bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* pixels, int scale);

}  // namespace headless
