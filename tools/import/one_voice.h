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

}  // namespace importer
