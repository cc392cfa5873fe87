// A standard MIDI file (format 0 or 1) read into the notes of one channel, timed in
// seconds through the file's whole tempo map (120 BPM until a tempo event says
// otherwise) or its SMPTE time division. Running status, note-ons of velocity 0 as
// note-offs, and the pitch bend in effect when a note starts, at the range set through
// RPN 0 (2 semitones until then). SysEx, meta events other than tempo and names, and
// chunks other than tracks are skipped.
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

// What the import knows of a channel before choosing one.
struct ChannelSummary {
    long notes = 0;     // note-ons
    long chorded = 0;   // note-ons struck with another of its notes (see ReadMidi)
    double pitchSum = 0;
    int lowest = 127, highest = 0;
    int program = -1;   // its first program change, or -1
    std::vector<std::string> trackNames;       // of the tracks that hold its notes
    std::vector<std::string> instrumentNames;  // the same tracks' instrument names
};

struct MidiScore {
    std::array<ChannelSummary, 16> channels;
    int channel = -1;          // the one whose notes were kept, 0..15
    bool namedMelody = false;  // chosen by a name that says melody
    std::vector<MidiNote> notes;  // of that channel, in order of their end (then of their start)
    double end = 0;               // seconds: the file's last event
    std::vector<std::string> warnings;  // each way in which the file departs from the standard
};

// The channel the import reads when none is asked for: the first (by its note count) whose
// track or instrument name says melody (melody, solo, lead, vocal, voice, tune or theme, in
// any case, as a word); otherwise, among those with at least a quarter of the notes of the
// busiest, the one with the highest mean pitch less 24 semitones times the share of its
// notes in chords (struck while another of its notes sounds, within a sixteenth of a beat
// of the last one struck); never the drums. -1 when no channel but the drums has notes.
int MelodyChannel(const MidiScore& score, bool& byName);

// The channel's notes (0..15), or with -1 the melody's. A file that departs from the
// standard in ways other readers let pass (running status across meta and SysEx events,
// bytes after the last track, a last track cut short, a wrong track count, a broken track)
// is read as far as it can be, with a warning for each; a RIFF RMID file is unwrapped.
// False, with the reason in `problem`, when the bytes are no such file or no note can be
// read from them.
bool ReadMidi(std::span<const uint8_t> bytes, int channel, MidiScore& score, std::string& problem);

}  // namespace importer
