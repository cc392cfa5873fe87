/*
 * Copies printable ASCII from the first 40 bytes, spells other bytes in hex, and marks a longer
 * text with dots.
 */
#include "tools/import/shown_text.h"

namespace importer {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

}  // namespace

std::string ShownText(std::string_view text) {
    constexpr std::size_t Longest = 40;
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < Longest; ++i) {
        // Unsigned, since a negative char would index HexDigits before its start.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            shown += "\\x";
            shown += HexDigits[c >> 4];
            shown += HexDigits[c & 0xF];
        }
    }
    if (text.size() > Longest) shown += "...";
    return shown;
}

}  // namespace importer
