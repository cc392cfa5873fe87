// Many notes at once reduced to the one voice a speaker can play.
#pragma once

#include <vector>

#include "tools/import/melody.h"
#include "tools/import/midi_read.h"

namespace importer {

enum class VoiceRule {
    Highest,  // the highest note sounding; when it ends, a note still held below takes over
    Last,     // the note started most recently; when it ends, the one started before it
};

// `notes` in order of their end, as ReadMidi gives them, each with its own count of notes
// started before it; `end` is where the source ends.
Melody OneVoice(const std::vector<MidiNote>& notes, double end, VoiceRule rule);

// Notes that start within `window` seconds of the one before them, while the first of
// them still sounds, are a chord struck at once (strummed or rolled): each starts with
// the first, so that the voice rule picks one of them and no tone too short to be heard
// stands where a later note of the chord takes over. The order of ends is kept.
void StrikeChordsTogether(std::vector<MidiNote>& notes, double window);

}  // namespace importer
