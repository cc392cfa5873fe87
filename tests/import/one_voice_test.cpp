#include <gtest/gtest.h>

#include <vector>

#include "tests/support/import_checks.h"
#include "tests/support/midi_bytes.h"

namespace {

using importer::ImportTune;
using testsupport::Bytes;
using testsupport::Import;
using testsupport::MidiFile;
using testsupport::Slot;

// A strummed chord, its notes 10 ms apart: one tone, the highest, from the first onset,
// with no silent slot for the notes before it.
TEST(ImportMidi, AChordStruckWithinTheBreakIsOneTone) {
    // 1,000 ticks a quarter at 120 BPM: 2 ticks a millisecond.
    const Bytes strum = MidiFile(
        0, 1000,
        {testsupport::MidiTrackOf({{0, 1000, 0, 48}, {20, 1000, 0, 52}, {40, 1000, 0, 55}, {1000, 2000, 0, 57}})});
    EXPECT_EQ(Import(strum), (std::vector<Slot>{{47, 196}, {50, 220}}));
    const importer::ImportResult result = ImportTune(strum, {});
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
}

}  // namespace
