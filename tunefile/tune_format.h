// The bytes of a tune file and the note table they stand for, with no file in sight:
// the loader, the saver, the fuzz target and the command-line tools share these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tune/note_event.h"

// The tune file: "Zel_v2", then little-endian Delay / Frequency records.
constexpr char FileMagic[] = "Zel_v2";
constexpr int FileMagicLength = 6;
constexpr std::size_t TuneRecordSize = 4;
// A full table as a file: the signature and one record per slot. Loading looks at no
// more of a file than this.
constexpr std::size_t MaxTuneFileBytes = FileMagicLength + TuneRecordSize * (MaxNoteIndex + 1);

// A whole note table and its count, as a load puts it in place.
struct TuneImage {
    NoteEvent Notes[MaxNoteIndex + 1];
    int16_t NoteCount;
};

// When `bytes` start with the FileMagicLength characters at `signature`, fills every
// slot of `tune` from the records that follow (slots without a record, and the missing
// bytes of a partial last record, are 0), sets its count and returns true. Otherwise
// returns false and leaves `tune` as it was. Bytes beyond MaxTuneFileBytes are ignored.
bool DecodeTune(std::span<const uint8_t> bytes, const char* signature, TuneImage& tune);

// Writes `signature` and slots 0..count inclusive of `notes` to `out`, which has room
// for MaxTuneFileBytes; the number of bytes written. `count` is held to 0..MaxNoteIndex.
std::size_t EncodeTune(const char* signature, const NoteEvent* notes, int16_t count, uint8_t* out);
