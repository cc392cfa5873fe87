// The recorder's playback as a standard MIDI file: format 0, one track, one note per
// tone at the nearest equal-tempered pitch, bent by the rest of the way to the recorded
// frequency, with the tune's timing to the hundredth.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/import/schedule.h"

namespace exporter {

// 50 ticks to a quarter note of 500,000 us: one tick is one hundredth of a second.
constexpr int MidiTicksPerQuarter = 50;
constexpr int MidiMicrosPerQuarter = 500'000;
// Set with RPN 0 at the start, so a bend of +-8192 is +-2 semitones.
constexpr int MidiBendSemitones = 2;
// General MIDI program 81, "Lead 1 (square)", numbered from 0.
constexpr uint8_t MidiProgram = 80;
constexpr uint8_t MidiVelocity = 100;

struct MidiTune {
    std::vector<uint8_t> bytes;
    int notes = 0;
    // Tones whose nearest note lies outside MIDI's 0..127: written as rests.
    int outOfRange = 0;
};

// Tones held for no time give no note; rests and breaks are the time between notes.
MidiTune EncodeMidi(const Schedule& schedule);

// The 14-bit pitch-bend value (8192 = none) for a bend of `cents`, within the range.
uint16_t MidiBendFor(double cents);

}  // namespace exporter
