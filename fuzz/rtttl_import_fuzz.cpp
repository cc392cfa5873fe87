// The RTTTL reader on arbitrary text, and the format detection on the same bytes. The
// checks are those of import_fuzz.h.
#include "fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::ImportAndCheck(data, size, {importer::SourceFormat::Rtttl});
    fuzzing::ImportAndCheck(data, size, {std::nullopt, -1, importer::VoiceRule::Highest, -5, 0.25});
    return 0;
}
