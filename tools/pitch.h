// Nearest equal-tempered note of a frequency: A4 = 440 Hz = MIDI note 69, C4 = 60.
#pragma once

#include <string>

namespace exporter {

struct NearestNote {
    int midi;      // may lie outside 0..127 for very low or very high frequencies
    double cents;  // hz above (+) or below (-) that note, -50..50
};

// hz must be positive.
NearestNote NearestNoteFor(double hz);
// "C4", "C#4", "A-1": sharps only, the octave number changing at C.
std::string NoteName(int midi);

}  // namespace exporter
