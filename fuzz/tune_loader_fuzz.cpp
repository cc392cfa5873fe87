// Feeds arbitrary bytes to the tune-file decoder a load uses, and checks that whatever
// it accepts stays within the table and saves and loads back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "tunefile/tune_format.h"

namespace {

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

bool SameTable(const TuneImage& a, const TuneImage& b) {
    if (a.NoteCount != b.NoteCount) return false;
    for (int k = 0; k <= MaxNoteIndex; ++k)
        if (a.Notes[k].Delay != b.Notes[k].Delay || a.Notes[k].Frequency != b.Notes[k].Frequency) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static TuneImage loaded, reloaded;
    if (!DecodeTune({data, size}, FileMagic, loaded)) return 0;
    Require(loaded.NoteCount >= 0 && loaded.NoteCount <= MaxNoteIndex);
    // Slots past what the file holds are empty, whatever an earlier load left.
    const std::size_t records =
        (std::min(size, MaxTuneFileBytes) - FileMagicLength + TuneRecordSize - 1) / TuneRecordSize;
    for (std::size_t k = records; k <= static_cast<std::size_t>(MaxNoteIndex); ++k)
        Require(loaded.Notes[k].Delay == 0 && loaded.Notes[k].Frequency == 0);

    static uint8_t saved[MaxTuneFileBytes], resaved[MaxTuneFileBytes];
    const std::size_t savedSize = EncodeTune(FileMagic, loaded.Notes, loaded.NoteCount, saved);
    Require(savedSize == FileMagicLength + TuneRecordSize * static_cast<std::size_t>(loaded.NoteCount + 1));
    Require(DecodeTune({saved, savedSize}, FileMagic, reloaded));
    Require(SameTable(loaded, reloaded));
    const std::size_t resavedSize = EncodeTune(FileMagic, reloaded.Notes, reloaded.NoteCount, resaved);
    Require(resavedSize == savedSize && std::memcmp(saved, resaved, savedSize) == 0);
    return 0;
}
