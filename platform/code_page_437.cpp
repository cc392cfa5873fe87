/*
 * Converts text between UTF-8 and the single bytes of code page 437, one character at a time.
 * FromUtf8 decodes a code point, looks up its byte and drops it when there is none; ToUtf8 looks
 * up each byte's glyph and encodes that. The directions are not mirror images: bytes 0..31 and 127
 * become glyphs, but no code point turns back into them.
 */
#include "platform/code_page_437.h"

#include <array>

namespace cp437 {

namespace {

// The glyphs of bytes 0..31 of code page 437 (0 has none).
constexpr std::array<uint16_t, 32> LowGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr uint16_t House = 0x2302;  // byte 127

// Unicode code points of bytes 128..255.
constexpr std::array<uint16_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Larger than any decoded value and in no table, so FromUnicode answers -1 and FromUtf8 skips the
// sequence.
constexpr uint32_t Malformed = 0xFFFFFFFFu;

// The next code point of a UTF-8 string; a malformed sequence gives Malformed.
uint32_t NextCodePoint(const unsigned char*& s) {
    const unsigned char lead = *s++;
    int extra;
    uint32_t cp;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        // The lead byte is already consumed, so the caller's loop moves on even over a stray
        // continuation byte.
        return Malformed;
    }
    for (int i = 0; i < extra; ++i) {
        // The closing NUL fails this test too, so a sequence cut short never reads past the
        // string. The offending byte stays unread and starts the next character: C3 41 gives
        // Malformed, then 'A'.
        if ((*s & 0xC0) != 0x80) return Malformed;
        // Six bits join per byte: E2 96 88 goes 0x2, 0x96, 0x2588, which FromUnicode finds as byte
        // 219.
        cp = (cp << 6) | (*s++ & 0x3F);
    }
    return cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes are enough because the glyph tables hold 16-bit values; a code point above
        // 0xFFFF would not fit this form.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

int FromUnicode(uint32_t codepoint) {
    if (codepoint >= 32 && codepoint <= 126) return static_cast<int>(codepoint);
    for (std::size_t i = 0; i < UpperHalf.size(); ++i) {
        if (UpperHalf[i] == codepoint) return static_cast<int>(128 + i);
    }
    return -1;
}

uint32_t ToUnicode(uint8_t byte) {
    // Byte 0 gives code point 0, which ToUtf8 writes as a NUL inside its string.
    if (byte < 32) return LowGlyphs[byte];
    if (byte == 127) return House;
    if (byte < 128) return byte;
    return UpperHalf[byte - 128];
}

std::string FromUtf8(const char* utf8) {
    std::string bytes;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        const int b = FromUnicode(NextCodePoint(s));
        if (b >= 0) bytes += static_cast<char>(b);
    }
    return bytes;
}

std::string ToUtf8(const std::string& text) {
    std::string out;
    for (const char c : text) AppendUtf8(out, ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

}  // namespace cp437
