// Tunes out and back in: through tonquill-export's MIDI, beep and RTTTL outputs and
// tonquill-import, and imported MIDI files played by the recorder into a WAV file whose
// onsets are those of the source.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/midi_bytes.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"
#include "tests/support/tune_bytes.h"
#include "tools/export_command.h"
#include "tools/import/import_tune.h"
#include "tools/import/melody.h"
#include "tools/import/rtttl_notes.h"
#include "tools/pitch.h"

namespace {

using testsupport::Bytes;
using testsupport::TickNote;
using Record = testsupport::TuneRecord;

// Tones of 1 to 300 hundredths between 60 and 4,000 Hz, now and then a rest (never two
// in a row: playback cannot tell two rests from one), ending with the free slot a
// recording leaves. Random but the same on every run.
std::vector<Record> RandomTune(uint32_t seed, int events, bool restFirst) {
    std::vector<Record> slots;
    uint32_t state = seed;
    const auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int i = 0; i < events; ++i) {
        const bool rest = (i == 0 && restFirst) || (i > 0 && slots.back().hz != 0 && next(5) == 0);
        slots.push_back({static_cast<uint16_t>(1 + next(300)), static_cast<uint16_t>(rest ? 0 : 60 + next(3941))});
    }
    slots.push_back({0, 0});
    return slots;
}

class RoundTripTest : public session::SessionTest, protected testsupport::ScratchFolder {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(MakeFolder("tonquill-round-trip-"));
    }
    void TearDown() override { RemoveFolder(); }

    std::string WriteTune(const std::string& leaf, const std::vector<Record>& slots) const {
        std::ofstream(Path(leaf), std::ios::binary) << testsupport::TuneBytes(slots);
        return Path(leaf);
    }
    // The export's output (the file, or what it printed), and its report on stderr.
    std::pair<std::string, std::string> Export(const std::vector<std::string>& args, const std::string& output = "") {
        std::ostringstream out, err;
        EXPECT_EQ(exporter::RunExport(args, out, err), exporter::ExitDone) << err.str();
        return {output.empty() ? out.str() : Contents(output), err.str()};
    }
    // With `keepSilence`, as exact round trips run it: a tune's rests at its ends come back.
    static std::vector<Record> Import(const std::string& source, bool keepSilence = false) {
        importer::ImportRequest request;
        request.keepSilence = keepSilence;
        const importer::ImportResult result = importer::ImportTune(Bytes(source.begin(), source.end()), request);
        EXPECT_EQ(result.problem, importer::ImportProblem::None) << result.reason;
        return testsupport::LoadedRecords(std::string(result.tuneFile.begin(), result.tuneFile.end()));
    }
};

TEST_F(RoundTripTest, MidiOutAndBackGivesTheSameSlots) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<Record> tune = RandomTune(seed, 120, seed % 2 == 0);
        const std::string mid = Path("tune.mid");
        const std::vector<Record> back =
            Import(Export({"midi", WriteTune("tune.zel", tune), "-o", mid}, mid).first, true);
        ASSERT_EQ(back.size(), tune.size());
        for (std::size_t k = 0; k < tune.size(); ++k) {
            EXPECT_EQ(back[k].delay, tune[k].delay) << "slot " << k;
            EXPECT_NEAR(back[k].hz, tune[k].hz, 1) << "slot " << k;
        }
    }
}

TEST_F(RoundTripTest, BeepOutAndBackIsExact) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<Record> tune = RandomTune(seed, 120, false);
        const std::string line = Export({"beep", WriteTune("tune.zel", tune)}).first;
        EXPECT_EQ(line.rfind("beep -f ", 0), 0u);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        const std::vector<Record> back = Import(line, true);
        ASSERT_EQ(back.size(), tune.size());
        for (std::size_t k = 0; k < tune.size(); ++k) {
            EXPECT_EQ(back[k].delay, tune[k].delay) << "slot " << k;
            EXPECT_EQ(back[k].hz, tune[k].hz) << "slot " << k;
        }
        // Written to a file, the same line.
        EXPECT_EQ(Export({"beep", Path("tune.zel"), "-o", Path("tune.sh")}, Path("tune.sh")).first, line);
    }
}

// A tune as played by hand: beats of 40 hundredths and their halves and doubles, each
// off by up to 2 hundredths, with rests.
std::vector<Record> PlayedTune() {
    std::vector<Record> slots;
    const int lengths[] = {40, 40, 20, 20, 80, 40, 20, 20, 40, 60, 20, 160};
    const uint16_t tones[] = {262, 0, 330, 392, 523, 494, 0, 440, 392, 349, 330, 262};
    for (int i = 0; i < 12; ++i) {
        const int off = static_cast<int>(i * 7 % 5) - 2;
        slots.push_back({static_cast<uint16_t>(lengths[i] + off - 3), tones[i]});
    }
    slots.push_back({0, 0});
    return slots;
}

long Onset(const std::vector<Record>& slots, std::size_t k) {
    long at = 0;
    for (std::size_t i = 0; i < k; ++i) at += 3 + slots[i].delay;
    return at;
}

TEST_F(RoundTripTest, RtttlOutAndBackGivesTheNearestNotesAtOnsetsWithinTheGrid) {
    for (const std::vector<Record>& tune : {PlayedTune(), RandomTune(3, 40, false)}) {
        const auto [text, report] = Export({"rtttl", WriteTune("played.zel", tune)});
        EXPECT_EQ(text.rfind("played:d=", 0), 0u) << text;
        int beats = 0;
        double millis = -1, cents = -1;
        ASSERT_EQ(std::sscanf(report.c_str(),
                              ("tonquill-export: " + Path("played.zel") +
                               ": RTTTL at b=%d: largest timing error %lf ms, largest pitch error %lf cents")
                                  .c_str(),
                              &beats, &millis, &cents),
                  3)
            << report;
        const std::vector<Record> back = Import(text);
        ASSERT_EQ(back.size(), tune.size()) << text;
        double worstOnset = 0, worstCents = 0;
        for (std::size_t k = 0; k + 1 < tune.size(); ++k) {
            if (tune[k].hz != 0) {
                const int note = exporter::NearestNoteFor(tune[k].hz).midi;
                EXPECT_EQ(back[k].hz, std::lround(importer::FrequencyOfNote(note))) << "slot " << k;
                worstCents = std::max(worstCents, std::abs(exporter::NearestNoteFor(tune[k].hz).cents));
            } else {
                EXPECT_EQ(back[k].hz, 0) << "slot " << k;
            }
            worstOnset = std::max(worstOnset, std::abs(static_cast<double>(Onset(back, k) - Onset(tune, k))));
        }
        // Onsets as far off as the fit said, and the rounding to hundredths.
        EXPECT_LE(worstOnset * 10, millis + 10) << text;
        EXPECT_NEAR(cents, worstCents, 0.5);
        std::printf("RTTTL round trip at b=%d: onsets within %.0f ms (reported %.0f ms), pitch within %.0f cents\n",
                    beats, worstOnset * 10, millis, cents);
    }
    // The played tune fits its beat: 40 hundredths are a quarter at 150 beats a minute.
    const auto [text, report] = Export({"rtttl", Path("played.zel"), "--bpm", "150"});
    EXPECT_NE(text.find(",b=150:"), std::string::npos) << text;
}

// The played tune with tones held for no time, which sound only the speaker's tick: first,
// among tones, before a rest and after the last tone, and a long rest to end it.
std::vector<Record> TickedTune() {
    std::vector<Record> slots = PlayedTune();
    slots.pop_back();
    const Record tick{0, 880};
    for (const int at : {10, 6, 3, 0}) slots.insert(slots.begin() + at, tick);
    slots.push_back(tick);
    slots.push_back({250, 0});
    slots.push_back({0, 0});
    return slots;
}

// Tones of 1 to 3 hundredths with ticks and rests of 0 or 1 among them. At a fast tempo
// RTTTL's shortest notes are shorter than the break the import takes from a tone.
std::vector<Record> ShortTones() {
    std::vector<Record> slots;
    for (int i = 0; i < 24; ++i) {
        slots.push_back({static_cast<uint16_t>(1 + i % 3), static_cast<uint16_t>(440 + 40 * i)});
        if (i % 5 == 2) slots.push_back({0, 1000});
        if (i % 7 == 6) slots.push_back({static_cast<uint16_t>(i % 2), 0});
    }
    slots.push_back({60, 0});
    slots.push_back({0, 0});
    return slots;
}

// What a tune sounds: its tones held for some time with their onsets, the silence after
// the last of them and the tune's end, in hundredths from the first onset.
struct Sounding {
    std::vector<std::pair<long, uint16_t>> tones;
    long silence = 0, end = 0;
};

Sounding SoundingOf(const std::vector<Record>& slots) {
    Sounding sounding;
    long first = -1, stops = 0;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (slots[k].delay == 0 || slots[k].hz == 0) continue;
        const long onset = Onset(slots, k) + 3;
        if (first < 0) first = onset;
        sounding.tones.push_back({onset - first, slots[k].hz});
        stops = onset + slots[k].delay;
    }
    const long end = Onset(slots, slots.size()) + 3;
    sounding.silence = end - stops;
    sounding.end = end - first;
    return sounding;
}

struct RingtoneNote {
    double centis;
    bool pause;
};

// A ringtone's notes as written: "d=8,o=5,b=140:c,4e.,p".
std::vector<RingtoneNote> NotesOf(const std::string& ringtone) {
    int duration = 0, beats = 0;
    EXPECT_EQ(std::sscanf(ringtone.c_str() + ringtone.find(':'), ":d=%d,o=%*d,b=%d:", &duration, &beats), 2)
        << ringtone;
    std::vector<RingtoneNote> notes;
    std::istringstream text(ringtone.substr(ringtone.rfind(':') + 1));
    for (std::string token; std::getline(text, token, ',');) {
        const std::size_t letter = token.find_first_not_of("0123456789");
        const int value = letter == 0 ? duration : std::stoi(token.substr(0, letter));
        notes.push_back({100 * importer::RtttlSeconds(value, token.find('.') != std::string::npos, beats),
                         letter != std::string::npos && token[letter] == 'p'});
    }
    return notes;
}

TEST_F(RoundTripTest, RtttlWritesNoNoteForATickPausesToTheEndAndComesBackWithEveryTone) {
    struct Case {
        std::vector<Record> tune;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {TickedTune(), {}},
        {TickedTune(), {"--bpm", "150"}},
        {ShortTones(), {}},
        {ShortTones(), {"--bpm", "900"}},
        // At 750 the slot of 40 is written 5 too long, so the tone of a hundredth and the
        // rest of no time after it are written as short as they may be.
        {{{40, 784}, {1, 1319}, {0, 0}, {40, 1245}, {30, 0}, {0, 0}}, {"--bpm", "750"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"rtttl", WriteTune("ticked.zel", c.tune)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto [text, report] = Export(args);
        SCOPED_TRACE(text);
        double millis = -1;
        ASSERT_EQ(
            std::sscanf(
                report.c_str(),
                ("tonquill-export: " + Path("ticked.zel") + ": RTTTL at b=%*d: largest timing error %lf ms").c_str(),
                &millis),
            1)
            << report;
        const double worst = (millis + 0.5) / 10;  // reported to the millisecond

        // A note for each tone that sounds, none for a tick; pauses after the last for the
        // silence there, and the ringtone as long as the tune.
        const Sounding tune = SoundingOf(c.tune);
        const std::vector<RingtoneNote> notes = NotesOf(text);
        EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const RingtoneNote& n) { return !n.pause; }),
                  static_cast<long>(tune.tones.size()));
        double length = 0, pauses = 0;
        for (const RingtoneNote& note : notes) {
            length += note.centis;
            pauses = note.pause ? pauses + note.centis : 0;
        }
        ASSERT_FALSE(notes.empty());
        EXPECT_TRUE(notes.back().pause);
        EXPECT_NEAR(pauses, static_cast<double>(tune.silence), 2 * worst);
        EXPECT_NEAR(length, static_cast<double>(tune.end), worst);

        const Sounding back = SoundingOf(Import(text));
        ASSERT_EQ(back.tones.size(), tune.tones.size());
        for (std::size_t k = 0; k < tune.tones.size(); ++k) {
            const int note = exporter::NearestNoteFor(tune.tones[k].second).midi;
            EXPECT_EQ(back.tones[k].second, std::lround(importer::FrequencyOfNote(note))) << "tone " << k;
            EXPECT_LE(std::abs(back.tones[k].first - tune.tones[k].first) * 10, millis + 10) << "tone " << k;
        }
    }
}

// What a WAV file sounds: the start of each stretch of sound after a silence.
std::vector<double> OnsetsHeard(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> x(static_cast<std::size_t>(info.frames));
    x.resize(static_cast<std::size_t>(sf_readf_float(file, x.data(), info.frames)));
    sf_close(file);
    std::vector<double> onsets;
    const std::size_t quiet = static_cast<std::size_t>(info.samplerate / 500);  // 2 ms
    std::size_t lastSound = 0;
    bool any = false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i]) < 1e-3f) continue;
        if (!any || i - lastSound > quiet) onsets.push_back(static_cast<double>(i) / info.samplerate);
        any = true;
        lastSound = i;
    }
    return onsets;
}

struct SecondsNote {
    double on, off;
    int key;
};

// The onsets of the highest voice, found by looking at every moment a note starts or ends.
std::vector<double> HighestVoiceOnsets(const std::vector<SecondsNote>& notes) {
    std::map<double, int> moments;
    for (const SecondsNote& n : notes) moments[n.on] = moments[n.off] = 0;
    std::vector<double> onsets;
    int before = -1;
    for (const auto& [at, unused] : moments) {
        int top = -1, which = -1;
        for (std::size_t i = 0; i < notes.size(); ++i)
            if (notes[i].on <= at && at < notes[i].off && notes[i].key > top) {
                top = notes[i].key;
                which = static_cast<int>(i);
            }
        if (which >= 0 && which != before) onsets.push_back(at);
        before = which;
    }
    return onsets;
}

struct RealWorldFile {
    Bytes bytes;
    std::vector<SecondsNote> voice;  // the notes of the channel imported
};

// Format 1 at 96 ticks a quarter: a tempo track (120 beats a minute, 90 from bar 3), a
// piano part on channel 1 with a melody over held triads, a bass on channel 2 and drums.
RealWorldFile SongWithChords() {
    constexpr uint32_t Q = 96, Bar = 4 * Q;
    const auto seconds = [](uint32_t tick) {
        const double quarter = tick < 2 * Bar ? 0.5 : 60.0 / 90;
        return tick < 2 * Bar ? tick / 96.0 * 0.5 : 2 * 4 * 0.5 + (tick - 2 * Bar) / 96.0 * quarter;
    };
    std::vector<TickNote> piano, bass, drums;
    const int chords[4][3] = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}};
    const int melody[16] = {72, 74, 76, 77, 79, 77, 76, 74, 72, 71, 72, 74, 76, 0, 79, 84};
    for (uint32_t bar = 0; bar < 4; ++bar) {
        for (int k = 0; k < 3; ++k)
            piano.push_back({bar * Bar, bar * Bar + 3 * Q, 0, static_cast<uint8_t>(chords[bar][k])});
        for (uint32_t beat = 0; beat < 4; ++beat) {
            const int key = melody[bar * 4 + beat];
            // Slightly detached, as a player does; one beat is a rest over the chord.
            if (key != 0)
                piano.push_back({bar * Bar + beat * Q, bar * Bar + beat * Q + Q - 8, 0, static_cast<uint8_t>(key)});
            drums.push_back({bar * Bar + beat * Q, bar * Bar + beat * Q + 10, 9, 42});
            drums.push_back({bar * Bar + beat * Q + Q / 2, bar * Bar + beat * Q + Q / 2 + 10, 9, 42});
        }
        bass.push_back({bar * Bar, bar * Bar + 2 * Q, 1, static_cast<uint8_t>(chords[bar][0] - 12)});
    }
    RealWorldFile file;
    file.bytes = testsupport::MidiFile(
        1, Q,
        {testsupport::MidiTrackOf({}, {testsupport::TempoAt(0, 500000), testsupport::TempoAt(2 * Bar, 666667)}),
         testsupport::MidiTrackOf(piano, {{0, {0xC0, 0}}}), testsupport::MidiTrackOf(bass, {{0, {0xC1, 33}}}),
         testsupport::MidiTrackOf(drums)});
    for (const TickNote& n : piano) file.voice.push_back({seconds(n.on), seconds(n.off), n.key});
    return file;
}

// Format 0 at 480 ticks a quarter and 100 beats a minute: staccato eighths, triplets and
// rests, one channel.
RealWorldFile StaccatoTune() {
    constexpr uint32_t Q = 480;
    std::vector<TickNote> notes;
    uint32_t at = 0;
    const int keys[] = {67, 69, 71, 72, 0, 74, 72, 71, 0, 69, 67, 66, 67};
    const uint32_t lengths[] = {Q / 2, Q / 2, Q / 3, Q / 3, Q / 3, Q, Q / 2, Q / 2, Q, Q / 3, Q / 3, Q / 3, 2 * Q};
    for (int i = 0; i < 13; ++i) {
        if (keys[i] != 0) notes.push_back({at, at + lengths[i] * 2 / 3, 0, static_cast<uint8_t>(keys[i])});
        at += lengths[i];
    }
    RealWorldFile file;
    file.bytes = testsupport::MidiFile(0, Q, {testsupport::MidiTrackOf(notes, {testsupport::TempoAt(0, 600000)})});
    for (const TickNote& n : notes) file.voice.push_back({n.on * 0.6 / Q, n.off * 0.6 / Q, n.key});
    return file;
}

TEST_F(RoundTripTest, AnImportedTunePlaysEachNoteWithin10MsOfItsSourceOnset) {
    for (const auto& [name, file] : {std::pair("chords", SongWithChords()), std::pair("staccato", StaccatoTune())}) {
        SCOPED_TRACE(name);
        const importer::ImportResult result = importer::ImportTune(file.bytes, {});
        ASSERT_EQ(result.problem, importer::ImportProblem::None) << result.reason;
        EXPECT_EQ(result.channel, 0);
        EXPECT_TRUE(result.warnings.empty());
        const std::string tune =
            WriteTune(std::string(name) + ".zel",
                      testsupport::LoadedRecords(std::string(result.tuneFile.begin(), result.tuneFile.end())));
        const std::string wav = Path(std::string(name) + ".wav");
        Export({"wav", tune, "-o", wav}, wav);

        const std::vector<double> source = HighestVoiceOnsets(file.voice);
        const std::vector<double> heard = OnsetsHeard(wav);
        ASSERT_EQ(heard.size(), source.size());
        double worst = 0;
        for (std::size_t k = 0; k < source.size(); ++k) {
            const double error = std::abs((heard[k] - heard[0]) - (source[k] - source[0]));
            EXPECT_LE(error, 0.010) << "note " << k << " at " << source[k] << " s";
            worst = std::max(worst, error);
        }
        std::printf("%s: %zu onsets, the farthest %.2f ms from the source's\n", name, source.size(), worst * 1000);
    }
}

}  // namespace
