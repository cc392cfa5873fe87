#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/midi_bytes.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tune_bytes.h"
#include "tools/import/import_tune.h"
#include "tools/import_command.h"

namespace {

using importer::ImportProblem;
using importer::ImportRequest;
using importer::ImportTune;
using importer::SourceFormat;
using importer::VoiceRule;
using testsupport::Bytes;
using testsupport::MidiFile;
using testsupport::MidiTrack;
using testsupport::RawEvent;

struct Slot {
    // The delay is in hundredths, so one slot holds at most 65535, about 655 seconds; hz 0 marks a
    // rest. Both are 16-bit, which is why longer tones have to be spread over several slots.
    uint16_t delay, hz;
    // EXPECT_EQ on whole vectors of slots needs this comparison.
    bool operator==(const Slot&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints slots as {47, 880} in a failure;
// without it the message would show raw bytes. It has to stay in the namespace of Slot.
std::ostream& operator<<(std::ostream& out, const Slot& s) { return out << "{" << s.delay << ", " << s.hz << "}"; }

// Copies by the string's length, so a zero byte inside the text is kept.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The events of an imported tune; the free slot after them must be 0 / 0.
std::vector<Slot> EventsOf(const importer::ImportResult& result) {
    std::vector<Slot> slots;
    const std::vector<testsupport::TuneRecord> loaded =
        testsupport::LoadedRecords(std::string(result.tuneFile.begin(), result.tuneFile.end()));
    // A tune without its closing 0 / 0 record yields one slot of 65535 / 65535, which none of the
    // expected lists contains. The caller's comparison then fails, where an empty list could pass
    // for a tune without events.
    if (loaded.empty() || loaded.back().delay != 0 || loaded.back().hz != 0) return {{65535, 65535}};
    // Stops one short of the end to leave out the free slot. The list has at least one record
    // here, so a tune holding nothing but the free slot gives an empty result.
    for (std::size_t i = 0; i + 1 < loaded.size(); ++i) slots.push_back({loaded[i].delay, loaded[i].hz});
    return slots;
}

// For sources that must succeed. Warnings are not looked at, so tests that care about them call
// ImportTune themselves. The default request names no format, which means detection runs as well.
std::vector<Slot> Import(const Bytes& bytes, ImportRequest request = {}) {
    const importer::ImportResult result = ImportTune(bytes, request);
    // EXPECT and not ASSERT, because ASSERT can only return from a void function; after a failure
    // the comparison in the caller still runs and shows what came out.
    EXPECT_EQ(result.problem, ImportProblem::None) << result.reason;
    return EventsOf(result);
}

// Each source is refused as not understood, with its reason in the message and no tune.
void ExpectRefused(const std::vector<std::pair<Bytes, std::string>>& cases, std::optional<SourceFormat> format) {
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        // Only the first field of the request is set. A format forces that reader, while nullopt
        // leaves the choice to detection.
        const importer::ImportResult result = ImportTune(bytes, {format});
        EXPECT_EQ(result.problem, ImportProblem::NotUnderstood);
        // A match anywhere in the message is enough, so the tables may give just the telling part,
        // such as note 2 "c##", without its place.
        EXPECT_NE(result.reason.find(reason), std::string::npos) << result.reason;
        EXPECT_TRUE(result.tuneFile.empty());
    }
}

// Text cases for ExpectRefused.
std::vector<std::pair<Bytes, std::string>> TextCases(const std::vector<std::pair<const char*, const char*>>& cases) {
    // The texts arrive as C strings and end at their first zero byte; a source with a zero inside
    // has to be built as a std::string of known length.
    std::vector<std::pair<Bytes, std::string>> out;
    for (const auto& [text, reason] : cases) out.push_back({BytesOf(text), reason});
    return out;
}

// A tone lasting until the next one gives up the 3-hundredth break before the next;
// the last one, and one before a rest, keep their length.
struct TextCase {
    const char* text;
    // The expected events without the closing free slot, which EventsOf has already checked and
    // removed.
    std::vector<Slot> slots;
};

TEST(ImportRtttl, SettingsInAnyOrderOrLeftOutAndEveryWayOfWritingANote) {
    const std::vector<TextCase> cases = {
        // Quarter notes of 50 hundredths at 120 beats a minute; A5 = 880 Hz.
        {"t:d=4,o=5,b=120:a,a", {{47, 880}, {50, 880}}},
        {"t:d=4,b=120,o=5:a,a", {{47, 880}, {50, 880}}},
        {"t:o=5,d=4,b=120:a,a", {{47, 880}, {50, 880}}},
        {"t:o=5,b=120,d=4:a,a", {{47, 880}, {50, 880}}},
        {"t:b=120,d=4,o=5:a,a", {{47, 880}, {50, 880}}},
        {"t:b=120,o=5,d=4:a,a", {{47, 880}, {50, 880}}},
        {"d=4,o=5,b=120:a", {{50, 880}}},
        // Defaults d=4, o=6, b=63: a quarter of 0.952 s.
        {"t::a", {{95, 1760}}},
        {"t:a", {{95, 1760}}},
        {"t:b=120:a", {{50, 1760}}},
        {"t:o=4:a", {{95, 440}}},
        // Dots either side of the octave: half as long again.
        {"t:d=4,o=5,b=120:a.4,a4.", {{72, 440}, {75, 440}}},
        {"t:d=4,o=5,b=120:a.,a", {{72, 880}, {50, 880}}},
        // Sharps, and h for B; C#5 554.37 Hz, B5 987.77 Hz.
        {"t:d=4,o=5,b=120:c#,h,b,a#4", {{47, 554}, {47, 988}, {47, 988}, {50, 466}}},
        // Durations 1 to 32 at 75 beats a minute: 320, 160, 80, 40, 20 and 10 hundredths.
        {"t:d=4,o=5,b=75:1c,2c,4c,8c,16c,32c", {{317, 523}, {157, 523}, {77, 523}, {37, 523}, {17, 523}, {10, 523}}},
        // Spaces, capitals, new lines, a comma at the end.
        {" Tune Name : D = 8 , O = 5 , B = 120 :\n A , 4P ,\r\n 8 C# 6 , ", {{25, 880}, {44, 0}, {25, 1109}}},
        // A pause first is silence before the first tone: the tune starts with the tone.
        {"t:d=4,o=5,b=75:p,c", {{80, 523}}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Import(BytesOf(c.text)), c.slots);
    }
}

TEST(ImportRtttl, AMalformedNoteOrSettingIsNamedWithItsPlace) {
    // Places count characters from 1 over the whole text, settings included: in the first case x
    // is the 19th. An empty note between two commas is an error, although a single comma at the
    // very end is accepted.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"t:d=4,o=5,b=120:c,x,e", "malformed note 2 \"x\" at character 19"},
        {"t:d=4,o=5,b=120:c,c##", "note 2 \"c##\""},
        {"t:d=4,o=5,b=120:3c", "note 1 \"3c\""},
        {"t:d=4,o=5,b=120:64c", "note 1 \"64c\""},
        {"t:d=4,o=5,b=120:c10", "note 1 \"c10\""},
        {"t:d=4,o=5,b=120:c..", "note 1 \"c..\""},
        {"t:d=4,o=5,b=120:c.5.", "note 1 \"c.5.\""},
        {"t:d=4,o=5,b=120:c,,e", "note 2 \"\" at character 19"},
        {"t:d=4,o=5,b=120:8", "note 1 \"8\""},
        {"t:d=3:c", "bad setting \"d=3\" at character 3"},
        {"t:o=12:c", "bad setting \"o=12\""},
        {"t:x=1:c", "bad setting \"x=1\""},
        {"t:d4:c", "malformed setting \"d4\""},
        {"t:b=0:c", "bad setting \"b=0\""},
        {"a:b:c:d", "more than two ':'"},
    };
    // The format is named so that the message comes from the RTTTL reader, whatever detection
    // would make of these texts.
    ExpectRefused(TextCases(cases), SourceFormat::Rtttl);
}

TEST(ImportBeep, BeepsOptionsWithItsDefaultsRepeatsAndDelays) {
    const std::vector<TextCase> cases = {
        {"beep", {{20, 440}}},
        {"beep -f 1000 -l 100 -n -f 500 -l 50", {{7, 1000}, {5, 500}}},
        {"beep -f 1000 -l 100 --new -f 500 -l 50", {{7, 1000}, {5, 500}}},
        {"beep -f1000 -l100 -n -f500.4 -l50", {{7, 1000}, {5, 500}}},
        // -d between repeats, not after the last; -D after each.
        {"beep -f 300 -l 100 -r 3 -d 50", {{12, 300}, {12, 300}, {10, 300}}},
        // -D after the last tone is silence after the tune: left out.
        {"beep -f 300 -l 100 -D 200", {{10, 300}}},
        {"beep -f 300 -l 100 -r 2 -D 200 -n -f 600", {{10, 300}, {14, 0}, {10, 300}, {14, 0}, {20, 600}}},
        // The default delay of 100 ms between repeats: long enough for a rest.
        {"beep -r 2 -l 50", {{5, 440}, {4, 0}, {5, 440}}},
        // Commands in a script: continuations, ';', '&&', new lines, comments, quotes, paths.
        {"beep -f 200 \\\n  -l 100; /usr/bin/beep -f 400 -l 100 # the end\n", {{7, 200}, {10, 400}}},
        {"beep -f 200 -l 100 && beep -f '400' -l \"100\"\n\n# done", {{7, 200}, {10, 400}}},
        {"-f 200 -l 100", {{10, 200}}},
        // Longer than a slot holds: the rest of it in another.
        {"beep -l 1000000", {{65535, 440}, {34462, 440}}},
        // A frequency of 0 is silence.
        {"beep -f 200 -l 100 -n -f 0 -l 100 -n -f 200 -l 100", {{10, 200}, {4, 0}, {10, 200}}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Import(BytesOf(c.text)), c.slots);
    }
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"beep -x 3", "not a beep option: \"-x\""},
        {"beep -f", "-f needs a value"},
        {"beep -f abc", "bad value \"abc\" for -f"},
        {"beep -r 0", "out of range"},
        {"beep -f 70000", "out of range"},
        {"beep -l 1.5", "bad value \"1.5\" for -l"},
        {"beep; ls -l", "not a beep command: \"ls\""},
        {"beep -f '300", "a quote that is never closed"},
    };
    ExpectRefused(TextCases(bad), SourceFormat::Beep);
}

// Hand-built files. At 50 ticks a quarter and 120 beats a minute (no tempo event) a
// tick is a hundredth. C4 262 Hz, D4 294, E4 330, A4 440.
struct MidiCase {
    const char* what;
    Bytes file;
    // Expected events under VoiceRule::Highest and VoiceRule::Last. They differ only where a lower
    // note starts while a higher one is held: Highest ignores it, Last switches to it and back
    // again.
    std::vector<Slot> highest, last;
};

Bytes Track(const std::vector<RawEvent>& events) { return MidiTrack(events); }

TEST(ImportMidi, HandBuiltFilesReadAsTheirTimingAndPitchSay) {
    // Events are a delta time and raw bytes; those without a status byte reuse the previous one.
    // Tempo is microseconds a quarter: 0x03D090 is 250000, so 50 ticks last 25 hundredths and
    // leave 22 after the break. In 0xE728 the high byte is -25 and the low byte 40, giving 1000
    // ticks a second. A bend of 0x00, 0x60 is 12288, half way from the centre 8192 to the top: one
    // semitone at range 2 (466 Hz), six at range 12 (622 Hz).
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
        // The -1 asks for no particular channel, so the importer picks one itself. Each file is
        // read afresh under both rules.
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
    const Bytes afterMeta =
        MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {0xFF, 0x06, 0x01, 'x'}}, {0, {62, 100}},
                                {50, {62, 0}}})});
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
        0, 50, {Track({{0, {0xFF, 0x51, 0x03, 0, 0, 0}}, {0, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}},
                       {50, {62, 0}}})});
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
        {"a delta too long for its four bytes", longDelta, {{50, 262}},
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

// Silence at the ends is left out unless asked for; a note never released ends where the
// next one starts; a long rest is told of; a tune with no tone within 600 events is refused.
TEST(ImportMidi, SilenceAtTheEndsStuckNotesAndLongRests) {
    // Five seconds of nothing, then C4 for a quarter and D4, never released.
    const Bytes late = MidiFile(0, 50, {Track({{500, {0x90, 60, 100}}, {50, {60, 0}}, {0, {62, 100}}, {50, {0xB0, 7, 100}}})});
    EXPECT_EQ(Import(late), (std::vector<Slot>{{47, 262}, {50, 294}}));
    const importer::ImportResult stuck = ImportTune(late, {});
    ASSERT_EQ(stuck.warnings.size(), 1u);
    EXPECT_EQ(stuck.warnings[0], "1 note(s) never released: each ends where the next note of the channel starts, or with its track");
    ImportRequest keep;
    keep.keepSilence = true;
    EXPECT_EQ(Import(late, keep), (std::vector<Slot>{{494, 0}, {47, 262}, {50, 294}}));
    // C4 never released in a track that ends half a second on, D4 in another track later:
    // C4 ends with its track.
    const Bytes ownTrack = MidiFile(1, 50, {Track({{0, {0x90, 60, 100}}, {50, {0xB0, 7, 100}}}),
                                            Track({{200, {0x90, 62, 100}}, {50, {62, 0}}})});
    EXPECT_EQ(Import(ownTrack), (std::vector<Slot>{{50, 262}, {144, 0}, {50, 294}}));

    // Two tones 70 s apart.
    const Bytes apart = MidiFile(0, 50, {Track({{0, {0x90, 60, 100}}, {50, {60, 0}}, {7000, {62, 100}}, {50, {62, 0}}})});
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

TEST(ImportTune, TheFormatIsFoundFromTheContent) {
    // A byte order mark, blank space, blank lines and # lines are passed over before deciding. A
    // colon alone does not make a text RTTTL: the last case has one, but also a zero byte, and
    // needs its explicit length of 4 to keep it.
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

TEST(ImportTune, OnsetsAreRoundedFromTheSourceOneByOneSoTheyNeverDrift) {
    // Sixteenths at 90 beats a minute: 16 2/3 hundredths each.
    std::string text = "t:d=16,o=5,b=90:";
    // The trailing comma adds no note, so 60 notes give 60 slots.
    for (int i = 0; i < 60; ++i) text += i % 2 ? "c," : "e,";
    const std::vector<Slot> slots = Import(BytesOf(text));
    ASSERT_EQ(slots.size(), 60u);
    long onset = 0;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        // Onsets run 0, 17, 33, 50, so the delays go 14, 13, 14. Rounding each length to 17
        // instead would put the last note at 59 * 17 = 1003, where the source has 983.
        EXPECT_EQ(onset, std::lround(k * 100.0 / 6.0)) << "slot " << k;
        // Added after the check, so each slot is tested by where it starts; the length of the last
        // one plays no part.
        onset += 3 + slots[k].delay;
    }
}

// A source cut at the table's end counts only the short tones that made it into the tune.
TEST(ImportTune, ATuneCutAtItsEndCountsTheShortTonesItHolds) {
    // A thirty-second at 900 beats a minute lasts 0.83 hundredths, so every tone is shorter than
    // the break. The source has 651 of them and the tune holds 600; the second warning must say
    // 600.
    std::string text = "t:d=32,o=5,b=900:";
    for (int k = 0; k < 650; ++k) text += "c,";
    text += "c";
    const importer::ImportResult result = ImportTune(BytesOf(text), {});
    ASSERT_EQ(result.problem, ImportProblem::None);
    EXPECT_EQ(EventsOf(result).size(), 600u);
    // An ASSERT, since the lines below index into the warnings. Their order is fixed too: the cut
    // first, then the short tones.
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
    // Leaves out the last slot, so the sum is the time at which that slot starts.
    for (std::size_t k = 0; k + 1 < slots.size(); ++k) onset += 3 + slots[k].delay;
    EXPECT_EQ(onset, 40);
    EXPECT_EQ(slots.back(), (Slot{1, 523}));
}

TEST(ImportTune, TransposeAndSpeedApplyToEveryFormat) {
    // Up 12 semitones and twice as fast: 440 Hz becomes 880, and 50 hundredths become 25, or 22
    // before another tone. The break is taken off after scaling; halving 47 would not give 22.
    const ImportRequest faster{std::nullopt, -1, VoiceRule::Highest, 12, 2};
    EXPECT_EQ(Import(BytesOf("t:d=4,o=4,b=120:a,a"), faster), (std::vector<Slot>{{22, 880}, {25, 880}}));
    EXPECT_EQ(Import(BytesOf("beep -f 440 -l 500 -n -f 440 -l 500"), faster),
              (std::vector<Slot>{{22, 880}, {25, 880}}));
    const Bytes midi = MidiFile(0, 50, {Track({{0, {0x90, 69, 100}}, {50, {69, 0}}, {0, {69, 100}}, {50, {69, 0}}})});
    EXPECT_EQ(Import(midi, faster), (std::vector<Slot>{{22, 880}, {25, 880}}));
    // Half speed doubles 50 to 100, and the break still costs just 3, leaving 97.
    EXPECT_EQ(Import(midi, {std::nullopt, -1, VoiceRule::Highest, -12, 0.5}),
              (std::vector<Slot>{{97, 220}, {100, 220}}));
}

TEST(ImportTune, MoreThan600EventsAreCutWithTheSourceTimeWhereTheTuneStops) {
    std::string text = "t:d=32,o=5,b=75:";
    for (int i = 0; i < 700; ++i) text += "c,";
    const importer::ImportResult result = ImportTune(BytesOf(text), {});
    ASSERT_EQ(result.problem, ImportProblem::None);
    EXPECT_EQ(EventsOf(result).size(), 600u);
    // A 6-byte header and 4 bytes a record, with 601 records because the free slot comes on top of
    // the 600 events.
    EXPECT_EQ(result.tuneFile.size(), 6u + 4 * 601);
    // A single warning, as tones of 10 hundredths are longer than the break and none is counted as
    // short.
    ASSERT_EQ(result.warnings.size(), 1u);
    // 600 notes of 1/10 s: the 601st starts at one minute.
    EXPECT_EQ(result.warnings[0], "more than 600 events: the tune stops at 1:00.00 of the source");
}

// The command line: exit codes, one line on stderr, and the tune file whole or not at all.
class ImportCommandTest : public ::testing::Test, protected testsupport::ScratchFolder {
protected:
    // If the folder cannot be made, the failed ASSERT keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(MakeFolder("tonquill-import-")); }
    void TearDown() override { RemoveFolder(); }
    std::string Write(const std::string& leaf, const std::string& bytes) const {
        // The stream is a temporary, destroyed at the end of the statement, so the bytes are
        // flushed and the file closed before its path is handed out. Callers can therefore write a
        // source right inside an argument list.
        std::ofstream(Path(leaf), std::ios::binary) << bytes;
        return Path(leaf);
    }
    struct Result {
        int code;
        std::string out, err;
    };
    // Calls the command in this process. The arguments start after the program name, and what the
    // input string holds is what the command reads as standard input.
    static Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        std::istringstream in(input);
        std::ostringstream out, err;
        const int code = importer::RunImport(args, in, out, err);
        return {code, out.str(), err.str()};
    }
};

TEST_F(ImportCommandTest, EachFailureHasItsCodeAndOneLineAndLeavesTheOldTuneFile) {
    const std::string old = Write("old.zel", "old tune");
    const std::string good = Write("good.txt", "t:d=4,o=5,b=120:c,e,g");
    {
        struct Case {
            std::vector<std::string> args;
            int code;
            std::string err;
        };
        const std::vector<Case> cases = {
            {{Path("missing.mid"), "-o", old}, 3, Path("missing.mid") + ": No such file or directory"},
            {{Folder().string(), "-o", old}, 3, Folder().string() + ": is a directory"},
            {{Path("a\nb.mid"), "-o", old}, 3, "a'$'\\n''b.mid': No such file or directory"},
            {{Write("noise.bin", std::string("\x01\x02\x03", 3)), "-o", old}, 4, "neither a MIDI file"},
            {{Write("bad.txt", "t:d=4:c,q"), "-o", old}, 4, "malformed note 2 \"q\" at character 9"},
            {{Write("empty.txt", "t:d=4:p,p"), "-o", old}, 6, "no tones to import"},
            {{Write("huge.mid", "MThd" + std::string(16 << 20, '\0')), "-o", old}, 4, "larger than 16 MB"},
            {{good, "-o", Path("no/such/dir.zel")}, 5, "no such directory"},
            {{good, "-o", Folder().string()}, 5, "is a directory"},
            {{good}, 2, "no tune file given (-o TUNE.zel) (see 'tonquill-import --help')"},
            {{"-o", old}, 2, "no source given"},
            {{good, good, "-o", old}, 2, "more than one source"},
            {{good, "-o", old, "--from", "wav"}, 2, "--from takes midi, rtttl, beep or zel, not wav"},
            {{good, "-o", old, "--channel", "17"}, 2, "--channel takes a channel from 1 to 16"},
            {{good, "-o", old, "--voice", "lowest"}, 2, "--voice takes highest or last, not lowest"},
            {{good, "-o", old, "--transpose", "49"}, 2, "--transpose takes semitones from -48 to 48"},
            {{good, "-o", old, "--speed", "0"}, 2, "--speed takes a factor from 0.01 to 100"},
            {{good, "-o", old, "--speed"}, 2, "--speed needs a value"},
            {{good, "-o", old, "--loud"}, 2, "unknown option --loud"},
            {{good, "-o", old, "--from", "beep"}, 4, "not a beep command"},
            {{good, "-o", good}, 2, good + ": that is the source itself"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.err);
            const Result r = Run(c.args);
            EXPECT_EQ(r.code, c.code);
            EXPECT_TRUE(r.out.empty());
            EXPECT_EQ(r.err.find("tonquill-import: "), 0u) << r.err;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(Contents(old), "old tune");
        }
    }
    EXPECT_EQ(Contents(good), "t:d=4,o=5,b=120:c,e,g");
    // Nothing but the sources and the old tune is in the folder.
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"bad.txt", "empty.txt", "good.txt", "huge.mid", "noise.bin", "old.zel"}));
}

TEST_F(ImportCommandTest, ASourceFromAFileOrStandardInputGivesTheWholeTuneFile) {
    const std::string text = "t:d=4,o=5,b=120:c,e,g";
    const std::string out = Path("tune.zel");
    // The value -12 starts with a dash and must still be taken as the value of --transpose, not as
    // an option. An octave down turns C5 at 523 Hz into C4 at 262.
    const Result fromFile = Run({Write("tune.txt", text), "-o", out, "--transpose", "-12"});
    EXPECT_EQ(fromFile.code, 0) << fromFile.err;
    EXPECT_EQ(fromFile.err, "");
    const std::vector<testsupport::TuneRecord> slots = testsupport::LoadedRecords(Contents(out));
    // Three notes and the free slot.
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0].hz, 262);
    const Result fromInput = Run({"-", "--output=" + Path("again.zel"), "--transpose=-12"}, text);
    EXPECT_EQ(fromInput.code, 0) << fromInput.err;
    // Standard input and the joined spellings must give the same bytes as the file did.
    EXPECT_EQ(Contents(Path("again.zel")), Contents(out));
    // A piped source has no path, so the message calls it standard input.
    const Result named = Run({"-", "-o", Path("x.zel")}, "t:d=4:c,q");
    EXPECT_EQ(named.err, "tonquill-import: standard input: malformed note 2 \"q\" at character 9\n");
    const Result help = Run({"--help", "whatever"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.find("tonquill-import: a Tonquill tune"), 0u);
    EXPECT_NE(help.out.find("Exit codes:\n  0"), std::string::npos);
}

// The same forms as the export's: joined or apart, = or apart, options after the
// source, and -- before a source whose name looks like an option.
TEST_F(ImportCommandTest, TheCommandLineTakesOptionsInEveryFormGetoptKnows) {
    const std::string text = "t:d=4,o=5,b=120:c,e,g";
    Write("-s.txt", text);
    const std::string source = Write("tune.txt", text);
    // Every form below asks for the same import, so its output must equal this file byte for byte.
    ASSERT_EQ(Run({source, "-o", Path("reference.zel"), "--speed", "2"}).code, 0);
    const std::string out = Path("out.zel");
    const std::vector<std::vector<std::string>> forms = {
        {source, "-o" + out, "--speed=2"},
        {source, "--output=" + out, "--speed", "2"},
        {"--output", out, "--speed=2", source},
        {"-o", out, "--speed", "2", "--", "-s.txt"},
        {"--speed", "2", "-o" + out, "--", "-s.txt"},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    // The source has to be given as the bare name -s.txt to look like an option, and that name
    // resolves only from inside the folder. The working directory belongs to the whole process, so
    // it is put back below; the checks in between are EXPECTs, as an ASSERT would return before
    // that.
    std::filesystem::current_path(Folder());
    for (const std::vector<std::string>& args : forms) {
        // Without this, a form that wrote nothing could pass on the file left by the one before.
        std::filesystem::remove(out);
        const Result r = Run(args);
        EXPECT_EQ(r.code, 0) << args[0] << " " << args[1] << ": " << r.err;
        EXPECT_EQ(Contents(out), Contents(Path("reference.zel"))) << args[0] << " " << args[1];
    }
    // Without the -- before it, the same name is read as a group of short options, and -s is not
    // one of them.
    const Result named = Run({"-o", out, "-s.txt"});
    std::filesystem::current_path(before);
    EXPECT_EQ(named.code, 2);
    EXPECT_NE(named.err.find("unknown option -s"), std::string::npos) << named.err;
    // Here -o is the last argument, so nothing is left to serve as its value.
    const Result missing = Run({source, "-o"});
    EXPECT_NE(missing.err.find("-o needs a value"), std::string::npos) << missing.err;
}

TEST_F(ImportCommandTest, WarningsGoToStderrAndTheTuneIsStillWritten) {
    std::string text = "t:d=32,o=5,b=75:";
    // One note more than a tune can hold, the smallest source that is cut.
    for (int i = 0; i < 601; ++i) text += "c,";
    const Result r = Run({Write("long.txt", text), "-o", Path("long.zel")});
    EXPECT_EQ(r.code, 0);
    // The whole of stderr is compared, so the warning must be the only line, with the program and
    // the source named in front. The exit code stays 0 because a cut tune is still a usable one.
    EXPECT_EQ(r.err, "tonquill-import: " + Path("long.txt") +
                         ": more than 600 events: the tune stops at 1:00.00 of the source\n");
    EXPECT_EQ(Contents(Path("long.zel")).size(), 6u + 4 * 601);
}

// A MIDI file's channels: which one was read says one line (unless --quiet), and --list
// shows them all, on standard output, with the one read by default marked.
TEST_F(ImportCommandTest, TheChannelReadIsSaidAndListShowsThemAll) {
    const testsupport::TickEvent solo{0, {0xFF, 0x03, 0x04, 'S', 'o', 'l', 'o'}};
    const testsupport::TickEvent flute{0, {0xC1, 73}};
    const Bytes file = MidiFile(1, 50,
                                {testsupport::MidiTrackOf({{0, 50, 0, 48}, {0, 50, 0, 52}, {50, 100, 0, 55}}),
                                 testsupport::MidiTrackOf({{0, 100, 1, 72}}, {solo, flute})});
    const std::string midi = Write("two.mid", std::string(file.begin(), file.end()));
    const Result read = Run({midi, "-o", Path("two.zel")});
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.err, "tonquill-import: " + midi + ": read MIDI channel 2: 1 note, C5 to C5, 0 % in chords, " +
                            "Flute, track \"Solo\" (its name says melody); --list shows every channel\n");
    EXPECT_EQ(Run({midi, "-o", Path("two.zel"), "--quiet"}).err, "");
    const Result asked = Run({midi, "-o", Path("two.zel"), "--channel", "1"});
    EXPECT_NE(asked.err.find("read MIDI channel 1: 3 notes, C3 to G3, 33 % in chords (as asked)"), std::string::npos)
        << asked.err;

    const Result list = Run({"--list", midi});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(list.out,
              "channel 1: 3 notes, C3 to G3, 33 % in chords\n"
              "channel 2: 1 note, C5 to C5, 0 % in chords, Flute, track \"Solo\" (read by default)\n");
    const Result voice = Run({"--list", Write("t.txt", "t:d=4,o=5,b=120:c,e")});
    EXPECT_EQ(voice.code, 0);
    EXPECT_EQ(voice.out, Path("t.txt") + ": an RTTTL ringtone has one voice\n");
    EXPECT_EQ(Run({"--list", midi, "-o", Path("x.zel")}).code, 2);
    const Result none = Run({midi, "-o", Path("x.zel"), "--channel", "7"});
    EXPECT_EQ(none.code, 6);
    EXPECT_NE(none.err.find("no notes on MIDI channel 7; the channels with notes are 1 and 2"), std::string::npos);
}

// Standard input that reads the output file is refused as the source itself, and one that
// cannot be read (a directory, or closed) is unreadable, exit 3.
TEST_F(ImportCommandTest, StandardInputIsCheckedAsANamedSourceIs) {
    const std::string tune = Write("same.txt", "t:d=4,o=5,b=120:c,e");
    const auto runFrom = [&](int descriptor, const std::vector<std::string>& args) {
        std::istringstream in(Contents(tune));
        std::ostringstream out, err;
        const int code = importer::RunImport(args, in, out, err, descriptor);
        return Result{code, out.str(), err.str()};
    };
    const int same = open(tune.c_str(), O_RDONLY);
    ASSERT_GE(same, 0);
    const Result self = runFrom(same, {"-", "-o", tune});
    close(same);
    EXPECT_EQ(self.code, 2);
    EXPECT_NE(self.err.find("that is the source itself"), std::string::npos) << self.err;
    EXPECT_EQ(Contents(tune), "t:d=4,o=5,b=120:c,e");

    const int folder = open(Folder().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const Result directory = runFrom(folder, {"-", "-o", Path("out.zel")});
    close(folder);
    EXPECT_EQ(directory.code, 3);
    EXPECT_EQ(directory.err, "tonquill-import: standard input: is a directory\n");

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);  // a descriptor that is closed
    const Result closed = runFrom(pipeEnds[0], {"-", "-o", Path("out.zel")});
    EXPECT_EQ(closed.code, 3);
    EXPECT_NE(closed.err.find("Bad file descriptor"), std::string::npos) << closed.err;
}

}  // namespace
