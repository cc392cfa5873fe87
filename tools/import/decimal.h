// Numbers in text as people write them ("440", "261.63"), read without the C library's
// locale and without floating-point from_chars, which not every standard library has.
#pragma once

#include <string_view>

namespace importer {

// Digits with at most one '.', nothing else; false for anything else or more than 12
// digits before the point.
bool ReadDecimal(std::string_view text, double& value);
// Digits only, at most 9 of them.
bool ReadWhole(std::string_view text, long& value);

}  // namespace importer
