// A standard MIDI file (format 0 or 1) read into the notes of one channel, timed in
// seconds through the file's whole tempo map (120 BPM until a tempo event says
// otherwise) or its SMPTE time division. Running status, note-ons of velocity 0 as
// note-offs, and the pitch bend in effect when a note starts, at the range set through
// RPN 0 (2 semitones until then). SysEx, meta events other than tempo, and chunks other
// than tracks are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace importer {

constexpr int MidiDrumChannel = 9;  // channel 10, counted from 1

struct MidiNote {
    double start;      // seconds
    double end;        // seconds, after start
    double note;       // on MIDI's scale, the bend included
    uint32_t started;  // how many of the channel's notes started before it
};

struct MidiScore {
    std::array<long, 16> notesPerChannel{};  // note-ons of every channel
    int channel = -1;                        // the one whose notes were kept, 0..15
    std::vector<MidiNote> notes;             // of that channel, in order of their end (then of their start)
    double end = 0;                          // seconds: the file's last event
};

// The channel's notes (0..15), or with -1 the channel with the most notes, drums left
// out. False, with the reason in `problem`, when the bytes are not such a file.
bool ReadMidi(std::span<const uint8_t> bytes, int channel, MidiScore& score, std::string& problem);

}  // namespace importer
