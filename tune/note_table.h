// The tune in memory and the tune engine's program-wide variables.
#pragma once

#include <cstdint>

struct NoteEvent {
    uint16_t Delay;      // hundredths of a second since the previous recorded event
    uint16_t Frequency;  // Hz; 0 is silence
};
static_assert(sizeof(NoteEvent) == 4);

constexpr int16_t MaxNoteIndex = 600;
constexpr int16_t MouseDownKey = 100;
constexpr int16_t BaseFrequency = 130;

extern NoteEvent Notes[MaxNoteIndex + 1];
extern int16_t NoteCount;
extern int16_t CurrentKey;
extern bool Recording;
extern int32_t LastEventTime;
extern bool BlinkPhase;

// Frequency of piano key 1..15; 0 for every other key number.
uint16_t KeyFrequency(int16_t key);

void ClearTune();

// Puts the tune engine's variables back to zero, as before start-up.
void ZeroTuneVariables();
