// The PC scan code of an Alt combination (platform/key_codes.h holds the others).
#pragma once

#include <cstdint>

namespace scancodes {

// Scan code of Alt with a letter (A..Z, either case), digit or '-' / '='; 0 if none.
uint8_t AltCode(char key);

}  // namespace scancodes
