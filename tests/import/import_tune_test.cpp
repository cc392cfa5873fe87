/*
 * Checks that the import recognises a source by its bytes, and that transposing and changing speed
 * act alike whichever format the notes came from. The first test asks the detector directly; the
 * second sends the same two A4 quarter notes through the whole import as three formats and expects
 * equal slots.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/import_checks.h"
#include "tests/support/midi_bytes.h"

namespace {

using importer::ImportRequest;
using importer::SourceFormat;
using importer::VoiceRule;
using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::Import;
using testsupport::MidiFile;
using testsupport::Slot;
using testsupport::Track;

TEST(ImportTune, TheFormatIsFoundFromTheContent) {
    // The explicit length 4 keeps the NUL inside the last text; a plain literal would end at "a:".
    const std::vector<std::pair<std::string, std::optional<SourceFormat>>> cases = {
        {"MThd", SourceFormat::Midi},
        {"beep -f 300", SourceFormat::Beep},
        {"\xEF\xBB\xBF  beep", SourceFormat::Beep},
        {"/usr/bin/beep -f 300", SourceFormat::Beep},
        {"-f 300 -l 20", SourceFormat::Beep},
        {"#!/bin/sh\n# an alarm\n\nbeep -f 300\n", SourceFormat::Beep},
        {"# only a comment", std::nullopt},
        {"name:d=4:c", SourceFormat::Rtttl},
        {"\nname:d=4:c\n", SourceFormat::Rtttl},
        {"hello", std::nullopt},
        {"", std::nullopt},
        {std::string("a:\0b", 4), std::nullopt},
    };
    for (const auto& [text, format] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(importer::DetectFormat(BytesOf(text)), format);
    }
}

TEST(ImportTune, TransposeAndSpeedApplyToEveryFormat) {
    // Up 12 semitones doubles 440 to 880 Hz; speed 2 halves 50 hundredths to 25, and the first
    // slot gives 3 of those to the break before the next tone, leaving 22.
    const ImportRequest faster{std::nullopt, -1, VoiceRule::Highest, 12, 2};
    EXPECT_EQ(Import(BytesOf("t:d=4,o=4,b=120:a,a"), faster), (std::vector<Slot>{{22, 880}, {25, 880}}));
    EXPECT_EQ(Import(BytesOf("beep -f 440 -l 500 -n -f 440 -l 500"), faster),
              (std::vector<Slot>{{22, 880}, {25, 880}}));
    const Bytes midi = MidiFile(0, 50, {Track({{0, {0x90, 69, 100}}, {50, {69, 0}}, {0, {69, 100}}, {50, {69, 0}}})});
    EXPECT_EQ(Import(midi, faster), (std::vector<Slot>{{22, 880}, {25, 880}}));
    // Half speed stretches each note to 100 hundredths, so 97 plus the break.
    EXPECT_EQ(Import(midi, {std::nullopt, -1, VoiceRule::Highest, -12, 0.5}),
              (std::vector<Slot>{{97, 220}, {100, 220}}));
}

}  // namespace
