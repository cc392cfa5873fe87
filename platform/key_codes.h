// The keyboard's codes as the keyboard service delivers them: the bytes of keys that
// give a character, and the scan codes that keys giving none send after a 0 byte.
#pragma once

#include <cstdint>

namespace keycodes {

constexpr uint8_t CtrlA = 1;
constexpr uint8_t Backspace = 8;
constexpr uint8_t Tab = 9;
constexpr uint8_t Enter = 13;
constexpr uint8_t Escape = 27;
constexpr uint8_t Space = 32;

// Scan codes, after a 0 byte.
constexpr uint8_t AltR = 19;
constexpr uint8_t AltP = 25;
constexpr uint8_t AltS = 31;
constexpr uint8_t AltC = 46;
constexpr uint8_t F1 = 59;  // F1..F10 are 59..68
constexpr uint8_t Home = 71;
constexpr uint8_t Up = 72;
constexpr uint8_t PgUp = 73;
constexpr uint8_t Left = 75;
constexpr uint8_t Right = 77;
constexpr uint8_t End = 79;
constexpr uint8_t Down = 80;
constexpr uint8_t PgDn = 81;
constexpr uint8_t Ins = 82;
constexpr uint8_t Del = 83;

}  // namespace keycodes
