#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/import_checks.h"
#include "tests/support/tune_bytes.h"

namespace {

using importer::ImportRequest;
using importer::ImportTune;
using importer::SourceFormat;
using testsupport::Bytes;
using testsupport::EventsOf;
using testsupport::Import;
using testsupport::Slot;

// A tune file comes in as the recorder plays it: with its silence kept, the same slots;
// transposed an octave, each tone at twice its frequency.
TEST(ImportTune, ATuneFileComesInAsItPlays) {
    const std::string tune = testsupport::TuneBytes({{0, 0}, {40, 262}, {25, 0}, {30, 330}, {0, 0}});
    const Bytes bytes(tune.begin(), tune.end());
    ImportRequest same;
    same.keepSilence = true;
    const importer::ImportResult result = ImportTune(bytes, same);
    EXPECT_EQ(result.format, SourceFormat::Zel);
    EXPECT_EQ(EventsOf(result), (std::vector<Slot>{{0, 0}, {40, 262}, {25, 0}, {30, 330}}));
    ImportRequest octave;
    octave.transposeSemitones = 12;
    EXPECT_EQ(Import(bytes, octave), (std::vector<Slot>{{40, 524}, {25, 0}, {30, 660}}));
}

}  // namespace
