// What the import's fuzz targets check of every input: it is imported or refused in one
// line, and an imported tune is a whole tune file with the free slot after its events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "tools/import/import_tune.h"
#include "tunefile/tune_format.h"

namespace fuzzing {

inline bool OneLine(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

inline void ImportAndCheck(const uint8_t* data, std::size_t size, const importer::ImportRequest& request) {
    const importer::ImportResult result = importer::ImportTune({data, size}, request);
    for (const std::string& warning : result.warnings) Require(OneLine(warning));
    if (result.problem != importer::ImportProblem::None) {
        Require(OneLine(result.reason) && result.tuneFile.empty());
        return;
    }
    TuneImage tune{};
    Require(DecodeTune(result.tuneFile, FileMagic, tune));
    Require(result.events >= 1 && result.events <= MaxNoteIndex && tune.NoteCount == result.events);
    Require(result.tuneFile.size() == FileMagicLength + TuneRecordSize * (static_cast<std::size_t>(result.events) + 1));
    Require(tune.Notes[tune.NoteCount].Delay == 0 && tune.Notes[tune.NoteCount].Frequency == 0);
}

}  // namespace fuzzing
