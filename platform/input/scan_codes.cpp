#include "platform/input/scan_codes.h"

#include <array>

namespace scancodes {

namespace {

// Scan codes of the letter keys, in alphabetical order.
constexpr std::array<uint8_t, 26> LetterCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

}  // namespace

uint8_t AltCode(char key) {
    if (key >= 'a' && key <= 'z') return LetterCodes[key - 'a'];
    if (key >= 'A' && key <= 'Z') return LetterCodes[key - 'A'];
    if (key >= '1' && key <= '9') return static_cast<uint8_t>(120 + (key - '1'));
    switch (key) {
        case '0': return 129;
        case '-': return 130;
        case '=': return 131;
        default: return 0;
    }
}

}  // namespace scancodes
