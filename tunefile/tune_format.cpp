#include "tunefile/tune_format.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t LittleEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

void PutLittleEndian16(uint16_t value, uint8_t* out) {
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

bool DecodeTune(std::span<const uint8_t> bytes, const char* signature, TuneImage& tune) {
    // A file shorter than the signature cannot carry it, so it is ignored like any other
    // file without the signature.
    if (bytes.size() < FileMagicLength || std::memcmp(bytes.data(), signature, FileMagicLength) != 0) return false;

    const std::span<const uint8_t> records =
        bytes.first(std::min(bytes.size(), MaxTuneFileBytes)).subspan(FileMagicLength);
    std::fill(std::begin(tune.Notes), std::end(tune.Notes), NoteEvent{0, 0});
    for (std::size_t k = 0; k * TuneRecordSize < records.size(); ++k) {
        uint8_t record[TuneRecordSize] = {};
        const std::size_t have = std::min(TuneRecordSize, records.size() - k * TuneRecordSize);
        std::memcpy(record, records.data() + k * TuneRecordSize, have);
        tune.Notes[k] = NoteEvent{LittleEndian16(record), LittleEndian16(record + 2)};
    }

    const std::size_t whole = records.size() / TuneRecordSize;
    std::size_t count = whole;
    if (records.size() % TuneRecordSize != 0) {
        // A partial record is an event of its own.
        count = whole + 1;
    } else if (whole > 0 && tune.Notes[whole - 1].Delay == 0 && tune.Notes[whole - 1].Frequency == 0) {
        // A saved tune ends with the free slot after its last event, 0 / 0: it is not an
        // event, so a tune loads back with the count it was saved with.
        count = whole - 1;
    }
    tune.NoteCount = static_cast<int16_t>(std::min<std::size_t>(count, MaxNoteIndex));
    return true;
}

std::size_t EncodeTune(const char* signature, const NoteEvent* notes, int16_t count, uint8_t* out) {
    std::memcpy(out, signature, FileMagicLength);
    // The count is kept within the table by everything that sets it; holding it here as
    // well keeps a save from ever reading past the table.
    const int16_t last = std::clamp<int16_t>(count, 0, MaxNoteIndex);
    uint8_t* at = out + FileMagicLength;
    for (int16_t k = 0; k <= last; ++k, at += TuneRecordSize) {
        PutLittleEndian16(notes[k].Delay, at);
        PutLittleEndian16(notes[k].Frequency, at + 2);
    }
    return static_cast<std::size_t>(at - out);
}
