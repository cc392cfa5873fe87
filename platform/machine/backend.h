// What a backend (the SDL2 window, the headless machine or the browser page) provides to
// the backend-independent part of the platform layer. The program never calls these; it
// calls the graphics library and the services, which call these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace backend {

// A fresh start of the machine: called once as the program's entry begins.
void Start();

// Brings up the display. On failure the backend has told the user why (on the
// console) and false comes back.
bool OpenDisplay();
void CloseDisplay();

// Whether the display driver or the stroked fonts may be registered. A real machine
// always says yes; the headless machine can be told to refuse.
bool AcceptsDriverRegistration();
bool AcceptsFontRegistration();

// Handles whatever the window or test script has pending: key bytes go to the key
// buffer, mouse state is updated. Presents nothing. Closing the window throws
// ProgramExit (platform/program_exit.h).
void ReadEvents();
// ReadEvents, then present a changed screen when one is due. Calls on the way from a key
// to its tone only ReadEvents, so nothing is presented before the tone starts.
void ReadEventsAndPresent();

// A clock reading found no new hundredth: wait at most this long, or until the next
// event. Neither waits at all when input arrived since the last wait.
void IdleWait(int64_t maxMicros);
// A keyboard or mouse poll found nothing new: wait until the next event, or until a
// changed screen is due to be presented.
void WaitForInput();

// Whether a held key repeats (only while a text entry runs).
void RepeatHeldKeys(bool on);

// Monotonic time in microseconds, and the local time of day in microseconds since
// midnight as read once at start.
int64_t MonotonicMicros();
int64_t StartTimeOfDayMicros();

// The speaker: a tone of 1,193,182 / divisor Hz, or silence. hz is what the program
// asked for, kept for logs.
void SpeakerTone(uint16_t hz, uint16_t divisor);
void SpeakerSilent();

// Mouse buttons (bit 0 left, bit 1 right) and position in screen pixels, clamped.
void MouseState(uint16_t& buttons, uint16_t& x, uint16_t& y);
// A show or hide request reached the cursor counter; visible is the result.
void CursorRequest(bool show, bool visible);

// One line for the user beside the screen (on a desktop, standard error), for what the
// program's own messages on the screen leave unsaid.
void ReportProblem(const std::string& line);

// The console of the machine, used only before graphics mode is on.
void ConsoleWrite(const std::string& text);
std::string ConsoleReadLine();

// Whether a block of this many bytes can be had from the heap.
bool HeapHasRoom(std::size_t bytes);

}  // namespace backend
