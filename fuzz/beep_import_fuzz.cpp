// The beep command-line reader on arbitrary text. The checks are those of import_fuzz.h.
#include "fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::ImportAndCheck(data, size, {importer::SourceFormat::Beep});
    fuzzing::ImportAndCheck(data, size, {importer::SourceFormat::Beep, -1, importer::VoiceRule::Highest, 12, 3});
    return 0;
}
