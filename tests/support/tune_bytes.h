// The bytes of a tune file, built from its records: what the tests write to disk for the
// program to load, and compare a saved file with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct TuneRecord {
    uint16_t delay;  // hundredths
    uint16_t hz;
};

// "Zel_v2", then each record as two 16-bit little-endian words.
std::string TuneBytes(const std::vector<TuneRecord>& records);

// The records the recorder loads from a tune file's bytes: slots 0 to the count, as a
// load fills them; none when the signature is missing.
std::vector<TuneRecord> LoadedRecords(const std::string& bytes);

}  // namespace testsupport
