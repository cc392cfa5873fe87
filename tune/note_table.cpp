/*
 * Holds the tune and the engine state shared by recording, playback and files, and maps key
 * numbers to pitches.
 */
#include "tune/note_table.h"

#include "screen/layout.h"

// One slot more than MaxNoteIndex, as index 600 is itself valid.
NoteEvent Notes[MaxNoteIndex + 1];
int16_t NoteCount;
int16_t CurrentKey;
bool Recording;
int32_t LastEventTime;
bool BlinkPhase;

namespace {

// Each key's pitch as an offset from BaseFrequency, left to right.
constexpr int16_t KeyOffsets[PianoKeys] = {-21, -18, -8, 0, 17, 35, 45, 66, 90, 116, 132, 164, 200, 219, 262};

}  // namespace

uint16_t KeyFrequency(int16_t key) {
    if (key < 1 || key > PianoKeys) return 0;
    // Key 1 gives 130 - 21 = 109 Hz, key 15 gives 130 + 262 = 392 Hz.
    return static_cast<uint16_t>(BaseFrequency + KeyOffsets[key - 1]);
}

void ZeroTuneVariables() {
    for (NoteEvent& slot : Notes) slot = NoteEvent{0, 0};
    NoteCount = 0;
    CurrentKey = 0;
    Recording = false;
    LastEventTime = 0;
    BlinkPhase = false;
}
