// Keyboard, speaker, clock, command-line and mouse services of the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every string the system passes (file names, captions, typed text, command-line
// arguments) holds at most this many characters.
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

// File names: a name typed into the program is code-page-437 text, as the screen shows
// it, and reaches the file system as UTF-8. Names from the command line pass unchanged.
std::string TypedFileName(const std::string& typed);

// The n-th command-line argument (from 1), at most 255 characters; empty when absent.
std::string CommandArgument(int n);
void SetCommandLine(int argc, const char* const* argv);

// Mouse driver, function 3 only: read buttons (word 1) and position (words 2, 3).
void MouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);
void MouseShow();
void MouseHide();
// The cursor shows only at this counter level; the counter starts one below it.
bool MouseCursorVisible();

// Console of the machine, for messages before graphics mode is on.
void ConsoleWriteLine(const std::string& text);
std::string ConsoleReadLine();

}  // namespace services
