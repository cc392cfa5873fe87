// One slot of the note table and the table's size: what a tune is made of, for the
// program and for the codec of its files alike.
#pragma once

#include <cstdint>

struct NoteEvent {
    uint16_t Delay;      // hundredths of a second since the previous recorded event
    uint16_t Frequency;  // Hz; 0 is silence
};
static_assert(sizeof(NoteEvent) == 4);

constexpr int16_t MaxNoteIndex = 600;
