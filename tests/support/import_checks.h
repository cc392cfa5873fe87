// What the import's tests share: the events of an imported tune as slots to compare, and
// the checks of an import that succeeds or is refused.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/midi_bytes.h"
#include "tests/support/tune_bytes.h"
#include "tools/import/import_tune.h"

namespace testsupport {

struct Slot {
    uint16_t delay, hz;
    bool operator==(const Slot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Slot& s) {
    return out << "{" << s.delay << ", " << s.hz << "}";
}

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The events of an imported tune; the free slot after them must be 0 / 0.
inline std::vector<Slot> EventsOf(const importer::ImportResult& result) {
    std::vector<Slot> slots;
    const std::vector<TuneRecord> loaded = LoadedRecords(std::string(result.tuneFile.begin(), result.tuneFile.end()));
    if (loaded.empty() || loaded.back().delay != 0 || loaded.back().hz != 0) return {{65535, 65535}};
    for (std::size_t i = 0; i + 1 < loaded.size(); ++i) slots.push_back({loaded[i].delay, loaded[i].hz});
    return slots;
}

inline std::vector<Slot> Import(const Bytes& bytes, importer::ImportRequest request = {}) {
    const importer::ImportResult result = importer::ImportTune(bytes, request);
    EXPECT_EQ(result.problem, importer::ImportProblem::None) << result.reason;
    return EventsOf(result);
}

// Each source is refused as not understood, with its reason in the message and no tune.
inline void ExpectRefused(const std::vector<std::pair<Bytes, std::string>>& cases,
                          std::optional<importer::SourceFormat> format) {
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        const importer::ImportResult result = importer::ImportTune(bytes, {format});
        EXPECT_EQ(result.problem, importer::ImportProblem::NotUnderstood);
        EXPECT_NE(result.reason.find(reason), std::string::npos) << result.reason;
        EXPECT_TRUE(result.tuneFile.empty());
    }
}

// Text cases for ExpectRefused.
inline std::vector<std::pair<Bytes, std::string>> TextCases(
    const std::vector<std::pair<const char*, const char*>>& cases) {
    std::vector<std::pair<Bytes, std::string>> out;
    for (const auto& [text, reason] : cases) out.push_back({BytesOf(text), reason});
    return out;
}

// A tone lasting until the next one gives up the 3-hundredth break before the next;
// the last one, and one before a rest, keep their length.
struct TextCase {
    const char* text;
    std::vector<Slot> slots;
};

// A track of raw events, in the tables of hand-built files.
inline Bytes Track(const std::vector<RawEvent>& events) { return MidiTrack(events); }

}  // namespace testsupport
