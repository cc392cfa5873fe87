// The instruments of General MIDI, by which a MIDI file's programs are named.
#pragma once

namespace importer {

// The name of program 0..127.
const char* InstrumentName(int program);

}  // namespace importer
