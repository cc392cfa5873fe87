// Golden images: the whole headless screen compared with a PNG kept in tests/golden/.
//
// Regenerating. After a deliberate change to what the screen shows, write the images
// anew from the code as it now draws, then look at every changed one before committing:
//
//     TONQUILL_REGENERATE_GOLDEN=1 build/tests/tonquill_tests --gtest_filter='*Golden*'
//
// (any build directory will do; the images go to the source tree's tests/golden/). Every
// test that writes a golden image has "Golden" in its name, so the filter finds them all;
// running the whole binary with the variable set does the same, only slower.
//
// A failing comparison names the first differing pixel with both colours, how many pixels
// differ and the box around them, and writes what the screen showed to
// tests/golden-seen/<name>.png in the build directory, for a look.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace golden {

// The screen against tests/golden/<name>.png; with TONQUILL_REGENERATE_GOLDEN set (to
// anything but 0 or nothing) it writes that file instead and succeeds.
::testing::AssertionResult ScreenMatches(const std::string& name);

// The screen against the same image with every pixel of colour `from` read as `to`: the
// picture drawn over another background. It only compares, also while regenerating.
::testing::AssertionResult ScreenMatchesRecoloured(const std::string& name, uint8_t from, uint8_t to);

}  // namespace golden
