// A melody as the recorder's note table. Playback puts PlayGapCentis of silence before
// each slot's tone, so each tone keeps its source onset and the gap is taken from the
// time before it: a tone that lasts until the next one gets its length less the gap, a
// tone followed by silence keeps its length and the silence, less the gap, becomes a
// rest. Every onset is rounded from the source time on its own, so the rounding never
// adds up; a tone too short to hold the gap gets Delay 0 and the next ones catch up.
#pragma once

#include <vector>

#include "tools/import/melody.h"
#include "tune/note_table.h"

namespace importer {

struct TuneSlots {
    std::vector<NoteEvent> events;  // at most MaxNoteIndex; the free slot after them is not included
    int shortTones = 0;             // tones shorter than the gap, given Delay 0
    int clampedTones = 0;           // tones beyond 1..65535 Hz, held to the nearer end
    bool cut = false;               // the melody held more events than the table
    double cutAtSeconds = 0;        // in source time, where the cut tune stops
};

// `speed` above 1 plays faster; `transposeSemitones` shifts every tone.
TuneSlots SlotsFromMelody(const Melody& melody, double speed, int transposeSemitones);

}  // namespace importer
