/*
 * Lays a schedule out as one track of timed events, then puts the file header in front. EncodeMidi
 * writes the set-up at tick 0, then a bend, a note-on and a note-off for each playable tone, with
 * MidiBendFor giving the bend. Track remembers the last tick to turn absolute times into deltas,
 * so its calls must never go back in time.
 */
#include "tools/midi_export.h"

#include <algorithm>
#include <cmath>

#include "tools/pitch.h"

namespace exporter {

namespace {

constexpr uint8_t NoteOff = 0x80, NoteOn = 0x90, Controller = 0xB0, ProgramChange = 0xC0, PitchBend = 0xE0;

class Track {
public:
    // Events come in time order; each is written with its delta from the one before.
    void At(int64_t tick, std::initializer_list<uint8_t> event) {
        int64_t delta = tick - last_;
        last_ = tick;
        // Seven bits to a byte, highest group first, the top bit set on all but the last: a delta
        // of 200 splits into 72 and 1 and is written 0x81 0x48. A zero delta still takes one byte.
        uint8_t groups[10];
        int n = 0;
        do {
            groups[n++] = static_cast<uint8_t>(delta & 0x7F);
            delta >>= 7;
        } while (delta > 0);
        while (n > 1) bytes_.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
        bytes_.push_back(groups[0]);
        bytes_.insert(bytes_.end(), event);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int64_t last_ = 0;
};

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void Controls(Track& track, uint8_t number, uint8_t value) { track.At(0, {Controller, number, value}); }

}  // namespace

uint16_t MidiBendFor(double cents) {
    // 50 cents is a quarter of the 200-cent range: 2048 steps, so 10240. A full +200 cents would
    // give 16384, one more than 14 bits hold, hence the clamp.
    const double steps = cents / (100.0 * MidiBendSemitones) * 8192.0;
    return static_cast<uint16_t>(std::clamp(8192L + std::lround(steps), 0L, 16383L));
}

MidiTune EncodeMidi(const Schedule& schedule) {
    MidiTune tune;
    Track track;
    track.At(
        0, {0xFF, 0x51, 0x03, static_cast<uint8_t>(MidiMicrosPerQuarter >> 16),
            static_cast<uint8_t>(MidiMicrosPerQuarter >> 8 & 0xFF), static_cast<uint8_t>(MidiMicrosPerQuarter & 0xFF)});
    track.At(0, {ProgramChange, MidiProgram});
    // RPN 0 (pitch-bend range) to the range in semitones and 0 cents, then RPN null so
    // that no later data entry changes it.
    Controls(track, 101, 0);
    Controls(track, 100, 0);
    Controls(track, 6, MidiBendSemitones);
    Controls(track, 38, 0);
    Controls(track, 101, 127);
    Controls(track, 100, 127);

    for (const ScheduledTone& tone : schedule.tones) {
        if (tone.hz == 0 || tone.centis == 0) continue;
        const NearestNote note = NearestNoteFor(tone.hz);
        if (note.midi < 0 || note.midi > 127) {
            ++tune.outOfRange;
            continue;
        }
        const uint16_t bend = MidiBendFor(note.cents);
        const uint8_t key = static_cast<uint8_t>(note.midi);
        // A bend stays in force on the channel, so each note sends its own, even a neutral one,
        // and ahead of the note-on so that it starts in tune.
        track.At(tone.startCentis, {PitchBend, static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>(bend >> 7)});
        track.At(tone.startCentis, {NoteOn, key, MidiVelocity});
        track.At(tone.startCentis + tone.centis, {NoteOff, key, 0x40});
        ++tune.notes;
    }
    // Placed at the total length, so that a closing rest is kept.
    track.At(schedule.totalCentis, {0xFF, 0x2F, 0x00});

    std::vector<uint8_t>& out = tune.bytes;
    out = {'M', 'T', 'h', 'd'};
    Put32(out, 6);
    out.insert(out.end(), {0, 0, 0, 1, 0, MidiTicksPerQuarter});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Put32(out, static_cast<uint32_t>(track.Bytes().size()));
    out.insert(out.end(), track.Bytes().begin(), track.Bytes().end());
    return tune;
}

}  // namespace exporter
