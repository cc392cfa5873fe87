/*
 * Folds and compares whole strings through the one-character Lower, so strings of different length
 * never match.
 */
#include "platform/input/ascii.h"

#include <algorithm>

namespace ascii {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return Lower(c); });
    return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace ascii
