// Keyboard, speaker, clock, command-line and mouse services of the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every string the system passes (file names, captions, typed text) holds at most this
// many characters. Command-line arguments are the exception: a file manager passes whole
// absolute paths, which the file system takes longer than this.
constexpr std::size_t MaxStringLength = 255;

namespace services {

// Keyboard: a bounded type-ahead buffer of key bytes. A key without a character gives
// 0 and then its scan code.
bool KeyAvailable();
uint8_t ReadKeyCode();
uint8_t UpperCaseChar(uint8_t c);
// A held key gives its bytes once; while on, it repeats at the desktop's rate instead.
void RepeatHeldKeys(bool on);

// PC speaker: a square wave of the pitch the timer divisor 1,193,182 / hz gives.
void SpeakerOn(uint16_t hz);
void SpeakerOff();

// Local time of day.
void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
// A busy wait on the clock begins: it lasts until `hundredths` past the reading just taken.
// The machine may then rest until that hundredth instead of waking at every one; the wait
// still ends by its own readings.
void ClockWaitFor(int32_t hundredths);

// File names: a name typed into the program is code-page-437 text, as the screen shows
// it, and reaches the file system as UTF-8. Names from the command line pass unchanged.
std::string TypedFileName(const std::string& typed);

// The n-th command-line argument (from 1), whole; empty when absent.
std::string CommandArgument(int n);
void SetCommandLine(int argc, const char* const* argv);

// A tune file dropped on the window (or chosen) since the last call, whole, or empty when
// none came. The main loop loads it; a text entry or a playback takes it and lets it go.
std::string TakeTuneRequest();

// Mouse driver, the function in ax: 1 shows the cursor, 2 hides it (MouseShow and
// MouseHide call these), 3 reads the buttons (bx) and the position (cx, dx). Others are
// ignored.
void MouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);
void MouseShow();
void MouseHide();
// The cursor shows only at this counter level; the counter starts one below it.
bool MouseCursorVisible();

// One line for the user beside the screen, for what the screen does not say.
void ReportProblem(const std::string& line);
// A name as such a line shows it: as it is, or quoted as a shell would take it back when it
// holds control characters or bytes that are no UTF-8, so the line stays one line.
std::string ShownName(const std::string& name);

// Console of the machine, for messages before graphics mode is on.
void ConsoleWriteLine(const std::string& text);
std::string ConsoleReadLine();

}  // namespace services
