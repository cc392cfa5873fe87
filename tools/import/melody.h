// One voice of a source tune, in the source's own time: what every reader produces and
// what becomes the note table's slots.
#pragma once

#include <cstddef>
#include <vector>

namespace importer {

struct SourceTone {
    double start;  // seconds from the start of the source
    double end;    // seconds; at or after start
    double hz;     // positive
};

// Tones after the first 4,096 need not be kept: far more than a tune's 600 events.
constexpr std::size_t MostSourceTones = 4096;

struct Melody {
    std::vector<SourceTone> tones;  // in time order, none overlapping the next
    double end = 0;                 // seconds: where the source ends, at or after the last tone
};

// The frequency of a note on MIDI's scale (69 is A4 = 440 Hz), fractions of a
// semitone included.
double FrequencyOfNote(double note);

}  // namespace importer
