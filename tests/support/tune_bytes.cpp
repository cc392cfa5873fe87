/*
 * Turns records into the bytes of a tune file, and such bytes back into records through the
 * program's own DecodeTune.
 */
#include "tests/support/tune_bytes.h"

#include "tunefile/tune_format.h"

namespace testsupport {

std::string TuneBytes(const std::vector<TuneRecord>& records) {
    std::string bytes = "Zel_v2";
    for (const TuneRecord& record : records)
        for (const uint16_t word : {record.delay, record.hz}) {
            // 330 is 0x014A: 4A, then 01.
            bytes += static_cast<char>(word & 0xFF);
            bytes += static_cast<char>(word >> 8);
        }
    return bytes;
}

std::vector<TuneRecord> LoadedRecords(const std::string& bytes) {
    TuneImage tune{};
    if (!DecodeTune({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, FileMagic, tune)) return {};
    std::vector<TuneRecord> records;
    // The slot at the count is included, so a count of 5 gives six records.
    for (int slot = 0; slot <= tune.NoteCount; ++slot)
        records.push_back({tune.Notes[slot].Delay, tune.Notes[slot].Frequency});
    return records;
}

}  // namespace testsupport
