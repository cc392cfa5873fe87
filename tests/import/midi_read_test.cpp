#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/import_checks.h"
#include "tests/support/midi_bytes.h"

namespace {

using importer::ImportProblem;
using importer::ImportRequest;
using importer::ImportTune;
using importer::VoiceRule;
using testsupport::Bytes;
using testsupport::EventsOf;
using testsupport::ExpectRefused;
using testsupport::Import;
using testsupport::MidiFile;
using testsupport::Slot;
using testsupport::Track;

// Hand-built files. At 50 ticks a quarter and 120 beats a minute (no tempo event) a
// tick is a hundredth. C4 262 Hz, D4 294, E4 330, A4 440.
struct MidiCase {
    const char* what;
    Bytes file;
    std::vector<Slot> highest, last;
};

TEST(ImportMidi, HandBuiltFilesReadAsTheirTimingAndPitchSay) {
    const std::vector<MidiCase> cases = {
        {"running status, velocity-0 note-offs",
         MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}}, {50, {62, 0}}})}),
         {{47, 262}, {50, 294}},
         {{47, 262}, {50, 294}}},
        {"note-offs, SysEx and meta events between",
         MidiFile(0, 50,
                  {Track({{0, {0xF0, 0x03, 0x7E, 0x09, 0xF7}},
                          {0, {0xFF, 0x01, 0x03, 'a', 'b', 'c'}},
                          {0, {0x90, 60, 100}},
                          {50, {0x80, 60, 64}},
                          {0, {0xFF, 0x7F, 0x02, 0x00, 0x00}},
                          {0, {0x90, 62, 100}},
                          {50, {0x80, 62, 64}}})}),
         {{47, 262}, {50, 294}},
         {{47, 262}, {50, 294}}},
        {"a tempo change: 240, then 60 beats a minute",
         MidiFile(0, 50,
                  {Track({{0, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}},
                          {0, {0x90, 60, 100}},
                          {50, {0x80, 60, 0}},
                          {0, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}},
                          {0, {0x90, 62, 100}},
                          {50, {0x80, 62, 0}}})}),
         {{22, 262}, {100, 294}},
         {{22, 262}, {100, 294}}},
        {"the tempo map in its own track of a format-1 file",
         MidiFile(1, 50,
                  {Track({{50, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}}}),
                   Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}}, {50, {62, 0}}})}),
         {{47, 262}, {100, 294}},
         {{47, 262}, {100, 294}}},
        {"a tempo change in another channel's track, a third channel's track between",
         MidiFile(1, 50,
                  {Track({{0, {0x91, 48, 100}}, {50, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}}, {350, {0x81, 48, 0}}}),
                   Track({{0, {0x92, 50, 100}}, {400, {0x82, 50, 0}}}),
                   Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}}, {50, {62, 0}}})}),
         {{47, 262}, {100, 294}},
         {{47, 262}, {100, 294}}},
        {"SMPTE: 25 frames of 40 ticks, a millisecond a tick",
         MidiFile(0, 0xE728, {Track({{0, {0x90, 60, 100}}, {500, {60, 0}}, {0, {62, 100}}, {500, {62, 0}}})}),
         {{47, 262}, {50, 294}},
         {{47, 262}, {50, 294}}},
        {"SMPTE 30 drop-frame (29.97 frames) of 100 ticks",
         MidiFile(0, 0xE364, {Track({{0, {0x90, 60, 100}}, {1499, {60, 0}}})}),
         {{50, 262}},
         {{50, 262}}},
        {"a higher note inside a lower one",
         MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {25, {64, 100}}, {50, {64, 0}}, {25, {60, 0}}})}),
         {{22, 262}, {47, 330}, {25, 262}},
         {{22, 262}, {47, 330}, {25, 262}}},
        {"a lower note inside a higher one",
         MidiFile(0, 50, {Track({{0, {0x90, 64, 100}}, {25, {60, 100}}, {50, {60, 0}}, {25, {64, 0}}})}),
         {{100, 330}},
         {{22, 330}, {47, 262}, {25, 330}}},
        {"overlapping notes: the top ends, the one held below takes over",
         MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {25, {64, 100}}, {25, {60, 0}}, {25, {64, 0}}})}),
         {{22, 262}, {50, 330}},
         {{22, 262}, {50, 330}}},
        {"a rest between notes",
         MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {50, {62, 100}}, {50, {62, 0}}})}),
         {{50, 262}, {44, 0}, {50, 294}},
         {{50, 262}, {44, 0}, {50, 294}}},
        {"pitch bend at the default range of 2 semitones: half up is A#4",
         MidiFile(0, 50, {Track({{0, {0xE0, 0x00, 0x60}}, {0, {0x90, 69, 100}}, {50, {69, 0}}})}),
         {{50, 466}},
         {{50, 466}}},
        {"pitch bend with the range set to 12 semitones through RPN 0",
         MidiFile(0, 50,
                  {Track({{0, {0xB0, 101, 0}},
                          {0, {100, 0}},
                          {0, {6, 12}},
                          {0, {38, 0}},
                          {0, {101, 127}},
                          {0, {100, 127}},
                          {0, {0xE0, 0x00, 0x60}},
                          {0, {0x90, 69, 100}},
                          {50, {69, 0}}})}),
         {{50, 622}},
         {{50, 622}}},
        {"drums on channel 10 left out",
         MidiFile(0, 50,
                  {Track({{0, {0x99, 36, 100}},
                          {0, {0x90, 69, 100}},
                          {10, {0x99, 38, 100}},
                          {10, {0x99, 40, 100}},
                          {30, {0x80, 69, 0}}})}),
         {{50, 440}},
         {{50, 440}}},
    };
    for (const MidiCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Import(c.file, {std::nullopt, -1, VoiceRule::Highest}), c.highest);
        EXPECT_EQ(Import(c.file, {std::nullopt, -1, VoiceRule::Last}), c.last);
    }
}

TEST(ImportMidi, TheChannelWithTheMostNotesOrTheOneAsked) {
    const Bytes file = MidiFile(1, 50,
                                {Track({{0, {0x91, 60, 100}}, {50, {60, 0}}}),
                                 Track({{0, {0x92, 69, 100}}, {25, {69, 0}}, {0, {71, 100}}, {25, {71, 0}}})});
    EXPECT_EQ(Import(file), (std::vector<Slot>{{22, 440}, {25, 494}}));
    EXPECT_EQ(Import(file, {std::nullopt, 1}), (std::vector<Slot>{{50, 262}}));
    const importer::ImportResult silent = ImportTune(file, {std::nullopt, 5});
    EXPECT_EQ(silent.problem, ImportProblem::NothingToImport);
    EXPECT_EQ(silent.reason, "no notes on MIDI channel 6; the channels with notes are 2 and 3");
    const importer::ImportResult drums = ImportTune(MidiFile(0, 50, {Track({{0, {0x99, 36, 100}}, {9, {36, 0}}})}), {});
    EXPECT_EQ(drums.problem, ImportProblem::NothingToImport);
}

TEST(ImportMidi, BrokenFilesAreRefusedWithTheirReason) {
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {Bytes{'M', 'T', 'h', 'd', 0, 0}, "truncated MIDI header"},
        {MidiFile(2, 50, {Track({})}), "MIDI format 2 is not read"},
        {MidiFile(0, 0, {Track({})}), "the time division is 0"},
        {MidiFile(0, 0xEA28, {Track({})}), "bad SMPTE time division"},
        {MidiFile(0, 50, {}), "no track"},
        {MidiFile(0, 50, {Track({{0, {60, 100}}})}), "data byte without a status in track 1"},
        {MidiFile(0, 50, {Track({{0, {0xF8}}})}), "a system message"},
        {MidiFile(0, 50, {Track({{0, {0xFF, 0x51, 0x7F}}})}), "truncated meta event"},
    };
    ExpectRefused(cases, std::nullopt);
}

// Files that depart from the standard the way real ones do are read as far as they go,
// with one warning for each departure, as other readers read them.
TEST(ImportMidi, FilesOtherReadersTakeAreReadWithAWarning) {
    // C4 for 50 ticks, then D4, one quarter (50 ticks) each at 120 BPM: 50 hundredths.
    const std::vector<Slot> two = {{47, 262}, {50, 294}};
    const Bytes plain = MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}}, {50, {62, 0}}})});
    // Running status after a meta event (a marker): the data bytes go on with note-on.
    const Bytes afterMeta = MidiFile(
        0, 50,
        {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {0xFF, 0x06, 0x01, 'x'}}, {0, {62, 100}}, {50, {62, 0}}})});
    Bytes trailing = plain;
    trailing.insert(trailing.end(), {'\n', 'e', 'n', 'd', '\n'});
    Bytes cut = plain;
    cut.resize(cut.size() - 6);  // the end of track and D4's note-off are gone
    Bytes rmid = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    for (int shift = 0; shift < 32; shift += 8) rmid.push_back(static_cast<uint8_t>(plain.size() >> shift));
    rmid.insert(rmid.end(), plain.begin(), plain.end());
    Bytes miscounted = plain;
    miscounted[11] = 3;  // the header's track count
    Bytes longDelta = MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {0x90, 62, 100}}})});
    longDelta.insert(longDelta.end() - 4, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    const Bytes tempoZero = MidiFile(
        0, 50,
        {Track(
            {{0, {0xFF, 0x51, 0x03, 0, 0, 0}}, {0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}}, {50, {62, 0}}})});
    const struct {
        const char* what;
        Bytes file;
        std::vector<Slot> slots;
        std::string warning;  // empty: none
    } cases[] = {
        {"running status after a meta event", afterMeta, two, ""},
        {"text after the last track", trailing, two, "5 bytes after the last track are ignored"},
        {"the last track cut short", cut, two, "track 1 is cut short"},
        {"a RIFF RMID file", rmid, two, ""},
        {"a wrong track count", miscounted, two, "the header counts 3 track(s); the file holds 1"},
        // D4 starts where the track breaks off, and so has no length.
        {"a delta too long for its four bytes",
         longDelta,
         {{50, 262}},
         "truncated event time in track 1: the rest of the track is skipped"},
        {"a tempo of 0", tempoZero, two, "a tempo of 0 in track 1 is ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const importer::ImportResult result = ImportTune(c.file, {});
        ASSERT_EQ(result.problem, ImportProblem::None) << result.reason;
        EXPECT_EQ(EventsOf(result), c.slots);
        if (c.warning.empty()) {
            EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        } else {
            ASSERT_FALSE(result.warnings.empty());
            EXPECT_NE(result.warnings.front().find(c.warning), std::string::npos) << result.warnings.front();
        }
    }
}

// With no channel asked for, the import reads the melody: a channel whose track or
// instrument is named for it, or else the single line that lies highest; never the drums.
TEST(ImportMidi, TheMelodyIsReadByDefault) {
    // Chords of three low notes, three times as many notes as the line above them.
    std::vector<testsupport::TickNote> chords, line;
    for (uint32_t beat = 0; beat < 8; ++beat) {
        for (uint8_t key : {48, 52, 55}) chords.push_back({beat * 50, beat * 50 + 50, 0, key});
        line.push_back({beat * 50, beat * 50 + 50, 1, static_cast<uint8_t>(72 + beat)});
    }
    const testsupport::TickEvent soloName{0, {0xFF, 0x03, 0x04, 'S', 'o', 'l', 'o'}};
    const testsupport::TickEvent pianoName{0, {0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o'}};
    std::vector<testsupport::TickNote> lowLine;
    for (uint32_t beat = 0; beat < 4; ++beat) lowLine.push_back({beat * 100, beat * 100 + 100, 2, 40});
    std::vector<testsupport::TickNote> drums;
    for (uint32_t beat = 0; beat < 16; ++beat) drums.push_back({beat * 25, beat * 25 + 10, 9, 90});
    const struct {
        const char* what;
        Bytes file;
        int channel;  // 0..15
        bool byName;
    } cases[] = {
        {"a single high line beside busier chords",
         MidiFile(1, 50, {testsupport::MidiTrackOf(chords), testsupport::MidiTrackOf(line)}), 1, false},
        {"a low line named Solo beside a higher one",
         MidiFile(1, 50, {testsupport::MidiTrackOf(line, {pianoName}), testsupport::MidiTrackOf(lowLine, {soloName})}),
         2, true},
        {"drums, the busiest, beside the line",
         MidiFile(1, 50, {testsupport::MidiTrackOf(drums), testsupport::MidiTrackOf(line)}), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const importer::ImportResult result = ImportTune(c.file, {});
        ASSERT_EQ(result.problem, ImportProblem::None) << result.reason;
        EXPECT_EQ(result.channel, c.channel);
        EXPECT_EQ(result.namedMelody, c.byName);
    }
}

// Silence at the ends is left out unless asked for; a note never released ends where the
// next one starts; a long rest is told of; a tune with no tone within 600 events is refused.
TEST(ImportMidi, SilenceAtTheEndsStuckNotesAndLongRests) {
    // Five seconds of nothing, then C4 for a quarter and D4, never released.
    const Bytes late =
        MidiFile(0, 50, {Track({{500, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}}, {50, {0xB0, 7, 100}}})});
    EXPECT_EQ(Import(late), (std::vector<Slot>{{47, 262}, {50, 294}}));
    const importer::ImportResult stuck = ImportTune(late, {});
    ASSERT_EQ(stuck.warnings.size(), 1u);
    EXPECT_EQ(stuck.warnings[0],
              "1 note(s) never released: each ends where the next note of the channel starts, or with its track");
    ImportRequest keep;
    keep.keepSilence = true;
    EXPECT_EQ(Import(late, keep), (std::vector<Slot>{{494, 0}, {47, 262}, {50, 294}}));
    // C4 never released in a track that ends half a second on, D4 in another track later:
    // C4 ends with its track.
    const Bytes ownTrack = MidiFile(
        1, 50, {Track({{0, {0x90, 60, 100}}, {50, {0xB0, 7, 100}}}), Track({{200, {0x90, 62, 100}}, {50, {62, 0}}})});
    EXPECT_EQ(Import(ownTrack), (std::vector<Slot>{{50, 262}, {144, 0}, {50, 294}}));
    // The same after a track of another channel, longer than both.
    const Bytes afterOther =
        MidiFile(1, 50,
                 {Track({{0, {0x91, 40, 100}}, {400, {0x81, 40, 0}}}),
                  Track({{0, {0x90, 60, 100}}, {50, {0xB0, 7, 100}}}), Track({{200, {0x90, 62, 100}}, {50, {62, 0}}})});
    EXPECT_EQ(Import(afterOther), (std::vector<Slot>{{50, 262}, {144, 0}, {50, 294}}));

    // Two tones 70 s apart.
    const Bytes apart =
        MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {7000, {62, 100}}, {50, {62, 0}}})});
    const importer::ImportResult rest = ImportTune(apart, {});
    ASSERT_EQ(rest.problem, ImportProblem::None);
    ASSERT_EQ(rest.warnings.size(), 1u);
    EXPECT_EQ(rest.warnings[0], "a rest of 1:10.00 at 0:00.50 of the source");

    // The longest delta a file can hold before the first tone: 745 hours, more than the
    // 600 events of a tune can hold as rests, if the silence is kept.
    const Bytes endless = MidiFile(0, 50, {Track({{0x0FFFFFFF, {0x90, 60, 100}}, {50, {60, 0}}})});
    EXPECT_EQ(Import(endless), (std::vector<Slot>{{50, 262}}));
    const importer::ImportResult after = ImportTune(endless, keep);
    EXPECT_EQ(after.problem, ImportProblem::NothingToImport) << after.reason;
    EXPECT_NE(after.reason.find("the first tone comes after the 600 events a tune holds"), std::string::npos)
        << after.reason;
}

}  // namespace
