// Text as the screen shows it, in code-page-437 bytes, and as the desktop has it, in
// UTF-8: typed characters come in as UTF-8, and a typed file name goes to the file
// system as UTF-8, so it names the file a file manager shows.
#pragma once

#include <cstdint>
#include <string>

namespace cp437 {

// The byte of a printable character, or -1 when the code page has none for it.
int FromUnicode(uint32_t codepoint);
// The character a byte shows on the screen (its glyph for 1..31 and 127); 0 for 0.
uint32_t ToUnicode(uint8_t byte);

// The bytes of the printable characters of UTF-8 text; characters the code page lacks
// and malformed bytes are dropped.
std::string FromUtf8(const char* text);
// Each byte as the character it shows, in UTF-8. A 0 byte stays 0.
std::string ToUtf8(const std::string& text);

}  // namespace cp437
