#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/import_checks.h"

namespace {

using importer::ImportProblem;
using importer::ImportTune;
using importer::VoiceRule;
using testsupport::BytesOf;
using testsupport::EventsOf;
using testsupport::Import;
using testsupport::Slot;

TEST(ImportTune, OnsetsAreRoundedFromTheSourceOneByOneSoTheyNeverDrift) {
    // Sixteenths at 90 beats a minute: 16 2/3 hundredths each.
    std::string text = "t:d=16,o=5,b=90:";
    for (int i = 0; i < 60; ++i) text += i % 2 ? "c," : "e,";
    const std::vector<Slot> slots = Import(BytesOf(text));
    ASSERT_EQ(slots.size(), 60u);
    long onset = 0;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        EXPECT_EQ(onset, std::lround(k * 100.0 / 6.0)) << "slot " << k;
        onset += 3 + slots[k].delay;
    }
}

// A source cut at the table's end counts only the short tones that made it into the tune.
TEST(ImportTune, ATuneCutAtItsEndCountsTheShortTonesItHolds) {
    std::string text = "t:d=32,o=5,b=900:";
    for (int k = 0; k < 650; ++k) text += "c,";
    text += "c";
    const importer::ImportResult result = ImportTune(BytesOf(text), {});
    ASSERT_EQ(result.problem, ImportProblem::None);
    EXPECT_EQ(EventsOf(result).size(), 600u);
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0].find("more than 600 events"), 0u) << result.warnings[0];
    EXPECT_EQ(result.warnings[1].find("600 tone(s) shorter than"), 0u) << result.warnings[1];
}

TEST(ImportTune, TonesTooShortForTheBreakAreCountedAndTheNextOnesCatchUp) {
    // Eighths of 25 hundredths played 20 times as fast: 1.25 hundredths each.
    const importer::ImportResult result = ImportTune(BytesOf("t:d=8,o=5,b=120:c,d,e,f,g,a,b,c6,1p,1p,1p,c"),
                                                     {std::nullopt, -1, VoiceRule::Highest, 0, 20});
    ASSERT_EQ(result.problem, ImportProblem::None);
    const std::vector<Slot> slots = EventsOf(result);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].find("8 tone(s) shorter than the 3-hundredth break"), 0u) << result.warnings[0];
    // The rest gives back the time the breaks took: the last C starts at 10 + 30
    // hundredths, as in the source.
    long onset = 0;
    for (std::size_t k = 0; k + 1 < slots.size(); ++k) onset += 3 + slots[k].delay;
    EXPECT_EQ(onset, 40);
    EXPECT_EQ(slots.back(), (Slot{1, 523}));
}

TEST(ImportTune, MoreThan600EventsAreCutWithTheSourceTimeWhereTheTuneStops) {
    std::string text = "t:d=32,o=5,b=75:";
    for (int i = 0; i < 700; ++i) text += "c,";
    const importer::ImportResult result = ImportTune(BytesOf(text), {});
    ASSERT_EQ(result.problem, ImportProblem::None);
    EXPECT_EQ(EventsOf(result).size(), 600u);
    EXPECT_EQ(result.tuneFile.size(), 6u + 4 * 601);
    ASSERT_EQ(result.warnings.size(), 1u);
    // 600 notes of 1/10 s: the 601st starts at one minute.
    EXPECT_EQ(result.warnings[0], "more than 600 events: the tune stops at 1:00.00 of the source");
}

}  // namespace
