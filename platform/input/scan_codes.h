// PC scan codes of the keys that give no character, as the keyboard service reports
// them after a 0 byte.
#pragma once

#include <cstdint>

namespace scancodes {

// Scan code of Alt with a letter (A..Z, either case), digit or '-' / '='; 0 if none.
uint8_t AltCode(char key);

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

}  // namespace scancodes
