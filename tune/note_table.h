// The tune in memory and the tune engine's program-wide variables.
#pragma once

#include <cstdint>

#include "tune/note_event.h"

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

// Puts the tune engine's variables back to zero, as before start-up.
void ZeroTuneVariables();
