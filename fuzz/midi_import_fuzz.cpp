// The MIDI reader on arbitrary bytes, under both voice rules and on the busiest channel
// as well as on channel 1. The checks are those of import_fuzz.h.
#include "fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using importer::SourceFormat;
    using importer::VoiceRule;
    fuzzing::ImportAndCheck(data, size, {SourceFormat::Midi, -1, VoiceRule::Highest});
    fuzzing::ImportAndCheck(data, size, {SourceFormat::Midi, 0, VoiceRule::Last, 7, 1.5});
    return 0;
}
