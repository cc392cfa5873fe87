#include "tools/pitch.h"

#include <cmath>

namespace exporter {

NearestNote NearestNoteFor(double hz) {
    const double semitones = 69.0 + 12.0 * std::log2(hz / 440.0);
    const double nearest = std::round(semitones);
    return {static_cast<int>(nearest), 100.0 * (semitones - nearest)};
}

std::string NoteName(int midi) {
    constexpr const char* NoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Floor division, so that notes below MIDI 0 still name the octave under C-1.
    const int octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
    return NoteNames[midi - (octave + 1) * 12] + std::to_string(octave);
}

}  // namespace exporter
