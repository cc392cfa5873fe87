// Runs the whole program in-process on the headless machine, and reads what it did.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace session {

// Runs the program's entry with these command-line arguments; the exit code.
int RunProgram(const std::vector<std::string>& args = {});

// Text typed from `at` on, a key a millisecond: the type-ahead buffer holds only 32
// bytes, fewer than a long name.
void Type(int64_t at, const std::string& text);

// A stretch of one speaker state: hz 0 is silence.
struct Tone {
    int64_t start;
    int64_t end;
    uint16_t hz;
};
// The speaker log as consecutive stretches, from the first call to the end of the run;
// repeated calls of the same state merge.
std::vector<Tone> Tones();

// Pixel colours of a rectangle, row by row.
std::vector<uint8_t> Capture(int x1, int y1, int x2, int y2);

// A fresh headless machine for every test.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
};

}  // namespace session
