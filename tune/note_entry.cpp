/*
 * Turns a key number into sound, a redrawn piano and, while recording, a new slot in Notes.
 * SoundKey starts the tone before RecordEvent stores it, so the stop at a full table also silences
 * that tone.
 */
#include "tune/note_entry.h"

#include "platform/graph.h"
#include "platform/services.h"
#include "screen/layout.h"
#include "screen/primitives.h"
#include "tune/clock.h"
#include "tune/fill_bar.h"
#include "tune/note_table.h"
#include "tune/transport.h"

namespace {

// The longest rest a Delay can hold; a longer gap is kept at this, not cut short.
constexpr int32_t LongestDelay = 0xFFFF;

void RecordEvent(uint16_t frequency) {
    Notes[NoteCount].Frequency = frequency;
    if (NoteCount == 0) {
        Notes[NoteCount].Delay = 0;
    } else {
        const int32_t gap = CentisSince(LastEventTime, NowCentis());
        // Unclamped, a gap of 65546 would wrap to 10 in the 16-bit Delay.
        Notes[NoteCount].Delay = static_cast<uint16_t>(gap > LongestDelay ? LongestDelay : gap);
    }
    // NoteCount stays at 600 once slot 600 is filled; the stop clears Recording, so the keys that
    // follow do not overwrite that slot.
    if (NoteCount >= MaxNoteIndex)
        Transport(StopMode);
    else
        ++NoteCount;
    LastEventTime = NowCentis();
    graph::SetColor(graph::Blue);
    if (NoteCount > 2) DrawProgress(static_cast<int16_t>(NoteCount / 3));
    graph::SetColor(graph::Black);
}

}  // namespace

void SoundKey(int16_t key) {
    const uint16_t frequency = KeyFrequency(key);
    // A repeated key needs a brief silence to be heard as a new note; it is already drawn pressed.
    if (key == CurrentKey) {
        services::SpeakerOff();
        WaitCentis(1);
    } else {
        services::MouseHide();
        if (CurrentKey > 0) DrawBevel(KeyOutlineX(CurrentKey), KeyTop, KeyWidth, KeyHeight, true);
        if (key != 0) DrawBevel(KeyOutlineX(key), KeyTop, KeyWidth, KeyHeight, false);
        services::MouseShow();
        CurrentKey = key;
    }
    if (frequency > 0)
        services::SpeakerOn(frequency);
    else
        services::SpeakerOff();
    if (Recording) RecordEvent(frequency);
}
