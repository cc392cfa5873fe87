#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"
#include "tests/support/tune_bytes.h"
#include "tools/export_command.h"
#include "tools/pitch.h"
#include "tools/recorder_run.h"
#include "tools/tune_input.h"

namespace {

namespace fs = std::filesystem;
using headless::Centis;

using Record = testsupport::TuneRecord;

// Rests, a tone held for no time (slot 6) and the free slot at the end, as a save
// leaves it: the count is 8, so slots 0 to 8 play.
const std::vector<Record> KnownTune = {{0, 0},     {50, 112}, {80, 130}, {30, 392}, {20, 0},
                                       {40, 1000}, {0, 440},  {25, 109}, {0, 0}};

// The playback as the recorder's transport is known to do it: per slot 3 hundredths of
// silence, then the slot's tone for its Delay; 3 more at the end.
struct Expected {
    struct Tone {
        // Both in hundredths of a second. The start is counted from the beginning of playback and
        // lies after the slot's own silence.
        int64_t start, centis;
        uint16_t hz;
    };
    std::vector<Tone> tones;
    // Serves as the running position while slots are added and ends as the whole playing time.
    int64_t total = 0;
};

// Walks the slots with a running clock, keeping rests as tones of 0 Hz so that indexes match slot
// numbers. For KnownTune slot 0 starts at 3 and slot 1 at 6; slot 1 ends at 56, so slot 2 starts
// at 59. Nine silences of 3, the Delays' sum of 245 and the closing 3 give 275.
Expected PlaybackOf(const std::vector<Record>& records) {
    Expected e;
    for (const Record& r : records) {
        e.total += 3;
        e.tones.push_back({e.total, r.delay, r.hz});
        e.total += r.delay;
    }
    e.total += 3;
    return e;
}

struct Result {
    int code;
    std::string out, err;
};

// If the folder cannot be made, the fatal failure in SetUp skips the test body, but TearDown still
// runs.
class ExportTest : public session::SessionTest, protected testsupport::ScratchFolder {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(MakeFolder("tonquill-export-"));
    }
    void TearDown() override { RemoveFolder(); }

    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // file is complete before its path is handed out. Binary mode keeps the bytes as given; an
    // existing file is replaced.
    std::string WriteFile(const std::string& leaf, const std::string& bytes) const {
        std::ofstream(Path(leaf), std::ios::binary) << bytes;
        return Path(leaf);
    }

    std::string WriteTune(const std::string& leaf, const std::vector<Record>& records) const {
        return WriteFile(leaf, testsupport::TuneBytes(records));
    }

    // The call happens in this process, which is why a changed directory, environment or resource
    // limit reaches it. The text is taken from the streams after RunExport has returned.
    static Result Export(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int code = exporter::RunExport(args, out, err);
        return {code, out.str(), err.str()};
    }
};

struct Sound {
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    std::vector<float> samples;
};

// A file that cannot be opened gives an all-zero info and no samples, so the callers' checks of
// format or sample rate fail rather than this helper.
Sound ReadSound(const std::string& path) {
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (file == nullptr) return sound;
    // One float per frame is enough room for mono sound, which is what the exports are expected to
    // hold.
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames));
    // The second resize cuts the buffer to the frames really read, so a file shorter than its
    // header claims does not gain trailing zeros.
    sound.samples.resize(static_cast<std::size_t>(sf_readf_float(file, sound.samples.data(), sound.info.frames)));
    sf_close(file);
    return sound;
}

// A stretch of sound between silences, by its envelope, and its pitch by the rising
// zero crossings of its steady middle.
struct Heard {
    double start, end;  // seconds
    double hz;          // 0 when too short to tell
};

// Works in two passes: the first groups loud samples into stretches by index, the second measures
// the pitch of each group. At 48000 samples a second a gap must exceed 96 samples to split a
// stretch, so the few quiet samples where a wave crosses zero do not.
std::vector<Heard> Listen(const std::vector<float>& x, int rate) {
    constexpr float Threshold = 1e-3f;     // -60 dB; the synthesiser's silence is exact zero
    const std::size_t quiet = rate / 500;  // 2 ms of silence ends a stretch
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Quiet samples are passed over without ending the stretch; whether the gap was long
        // enough is decided at the next loud one. Silence at the end of the sound therefore adds
        // nothing.
        if (std::abs(x[i]) < Threshold) continue;
        if (stretches.empty() || i - stretches.back().second > quiet)
            stretches.push_back({i, i});
        else
            stretches.back().second = i;
    }
    std::vector<Heard> heard;
    for (const auto& [first, last] : stretches) {
        std::vector<std::size_t> rises;
        // At 48000 this is 240 samples, or 5 ms, cut from both ends.
        const std::size_t margin = rate / 200;  // past the fades
        // The margin is added to i rather than taken from last, because these are unsigned and a
        // stretch near the start would wrap round. A stretch of 480 samples or fewer runs no steps
        // and keeps a pitch of 0.
        for (std::size_t i = first + margin; i + margin < last; ++i)
            if (x[i - 1] < 0 && x[i] >= 0) rises.push_back(i);
        // Counts whole periods between the first and last rise: 11 rises spread over 1000 samples
        // at 48000 are 10 periods, so 480 Hz. Fewer than three rises are too few to average.
        const double hz = rises.size() < 3 ? 0.0
                                           : static_cast<double>(rises.size() - 1) * rate /
                                                 static_cast<double>(rises.back() - rises.front());
        // The last loud sample belongs to the stretch, hence the 1 added to its end.
        heard.push_back({static_cast<double>(first) / rate, static_cast<double>(last + 1) / rate, hz});
    }
    return heard;
}

TEST_F(ExportTest, TheWavSoundsEveryToneAtItsPitchForItsTimeAndTheFlacHoldsTheSameSamples) {
    const std::string tune = WriteTune("known.zel", KnownTune);
    ASSERT_EQ(Export({"wav", tune, "-o", Path("known.wav")}).code, exporter::ExitDone);
    ASSERT_EQ(Export({"wav", tune, "--output", Path("known.flac")}).code, exporter::ExitDone);

    const Expected expected = PlaybackOf(KnownTune);
    const Sound wav = ReadSound(Path("known.wav"));
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.info.channels, 1);
    ASSERT_EQ(wav.info.samplerate, 48000);
    // A hundredth of a second is 480 samples at 48000, which is why the rate is asserted first:
    // 275 * 480 = 132000 frames.
    EXPECT_EQ(wav.info.frames, expected.total * 480) << "the playing time, 2.75 s";

    // Every stretch heard is a tone of the tune; tones held for no time may show as a
    // click shorter than a hundredth, every other tone shows once.
    std::vector<int> found(expected.tones.size(), 0);
    for (const Heard& h : Listen(wav.samples, wav.info.samplerate)) {
        // Starts lie at least 3 hundredths apart, so a window of 1 hundredth either side cannot
        // fit two tones. Rests are left out, which makes a sound during a rest a failure.
        const auto tone = std::find_if(expected.tones.begin(), expected.tones.end(), [&](const Expected::Tone& t) {
            return t.hz != 0 && std::abs(h.start - t.start / 100.0) <= 0.01;
        });
        ASSERT_NE(tone, expected.tones.end()) << "a sound at " << h.start << " s";
        ++found[tone - expected.tones.begin()];
        EXPECT_NEAR(h.end - h.start, tone->centis / 100.0, 0.01) << tone->hz << " Hz at " << h.start << " s";
        // In KnownTune this spares just the tone of no length. One per cent is tight enough to
        // tell the neighbours 109 and 112 Hz apart: their ranges end near 110.1 and begin near
        // 110.9.
        if (tone->centis >= 10) {
            EXPECT_NEAR(h.hz, tone->hz, tone->hz * 0.01) << "at " << h.start << " s";
        }
    }
    // The loop above shows that nothing extra is heard; this one shows that nothing is lost or
    // broken into pieces.
    for (std::size_t i = 0; i < expected.tones.size(); ++i) {
        if (expected.tones[i].hz != 0 && expected.tones[i].centis > 0) {
            EXPECT_EQ(found[i], 1) << expected.tones[i].hz << " Hz at " << expected.tones[i].start << " hundredths";
        }
    }

    const Sound flac = ReadSound(Path("known.flac"));
    EXPECT_EQ(flac.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // Exact equality of floats is right here: both files hold 16-bit samples, FLAC is lossless,
    // and the same reader scales them.
    EXPECT_EQ(flac.samples, wav.samples);
}

TEST_F(ExportTest, ASlotOfDelayZeroSoundsTheSpeakersTick) {
    // The 440 Hz slot of Delay 0: the speaker on and at once off again clicks, as it does
    // live; the silence after it is whole again within 5 ms.
    const std::string tune = WriteTune("known.zel", KnownTune);
    ASSERT_EQ(Export({"wav", tune, "-o", Path("known.wav")}).code, exporter::ExitDone);
    const Sound wav = ReadSound(Path("known.wav"));
    const Expected expected = PlaybackOf(KnownTune);
    const auto slot = std::find_if(expected.tones.begin(), expected.tones.end(),
                                   [](const Expected::Tone& t) { return t.hz == 440 && t.centis == 0; });
    ASSERT_NE(slot, expected.tones.end());
    // Slot 6 starts at 241 hundredths, which is sample 115680.
    const auto from = wav.samples.begin() + slot->start * 480;
    float peak = 0.0f;
    for (auto i = from; i < from + 240; ++i) peak = std::max(peak, std::abs(*i));
    EXPECT_GT(peak, 0.05f);
    // The range runs from 5 ms to 30 ms after the tick. It stops where the next slot's tone
    // begins, 3 hundredths on, so exact zero can be asked for.
    EXPECT_TRUE(std::all_of(from + 240, from + 1440, [](float v) { return v == 0.0f; }));
}

// A call that ends a wait comes within 0.1 ms of its hundredth; one after a wait of no
// time (a Delay of 0) comes as late as the loop's own work takes on the machine.
TEST_F(ExportTest, TheRecordersPlaybackIsCapturedToATenthOfAMillisecond) {
    const std::string tune = WriteTune("known.zel", KnownTune);
    const exporter::TuneInput input = exporter::ReadTune(tune);
    exporter::PlaybackLog log;
    std::string problem;
    ASSERT_TRUE(exporter::CapturePlayback(tune, input.tune, log, problem)) << problem;

    const Expected expected = PlaybackOf(KnownTune);
    // The length must match exactly; the allowance for lateness applies to the single speaker
    // calls below.
    EXPECT_EQ(log.endMicros - log.startMicros, Centis(expected.total));
    struct Call {
        int64_t micros;
        uint16_t hz;
        // Whether the call follows a wait of some length, which decides how late it may come.
        bool afterWait;
    };
    std::vector<Call> want;
    // The call at time 0 is held to the strict limit too.
    bool waited = true;
    // A slot makes two calls, speaker off at the start of its silence and its tone 3 hundredths
    // later, and one last off call follows the final slot. Nine slots give 19 calls. A rest sends
    // 0 twice.
    for (const Expected::Tone& t : expected.tones) {
        want.push_back({Centis(t.start - 3), 0, waited});
        want.push_back({Centis(t.start), t.hz, true});
        // Carried over to the next off call. Slots 0, 6 and 8 have no Delay, so the off calls
        // after them get the wider limit.
        waited = t.centis > 0;
    }
    want.push_back({Centis(expected.total - 3), 0, waited});
    // Fatal on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(log.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(log.events[i].hz, want[i].hz) << "speaker call " << i;
        // In microseconds from the start of the capture. A call may be late by 100, or by 500
        // after no wait, but not early.
        const int64_t late = log.events[i].micros - log.startMicros - want[i].micros;
        EXPECT_GE(late, 0) << "speaker call " << i;
        EXPECT_LE(late, want[i].afterWait ? 100 : 500) << "speaker call " << i;
    }
}

TEST_F(ExportTest, ThePictureIsTheRecordersScreenWithTheTuneLoaded) {
    const std::string tune = WriteTune("known.zel", KnownTune);
    ASSERT_EQ(Export({"png", tune, "-o", Path("screen.png")}).code, exporter::ExitDone);

    headless::Reset();
    uint8_t extent = 0;
    // The snapshot and the key press are queued before the run because RunProgram returns after
    // the program has ended. The picture is taken at 5 hundredths, ahead of the Escape at 6, and
    // the lambda writes to locals that outlive the run.
    headless::CallAt(Centis(5), [&] {
        extent = headless::Pixel(402, 446);
        headless::WritePng(Path("reference.png"));
    });
    headless::KeysAt(Centis(6), "\x1b");
    ASSERT_EQ(session::RunProgram({tune}), 0);
    EXPECT_EQ(extent, 1) << "the fill bar shows the loaded tune";
    const std::string picture = Contents(Path("screen.png"));
    // Bytes 1 to 3 of the PNG signature spell its name. Without this, two equal files that are no
    // pictures would pass the comparison below.
    EXPECT_EQ(picture.substr(1, 3), "PNG");
    EXPECT_EQ(picture, Contents(Path("reference.png")));
}

// The picture is made in memory and written like every other output: nothing lands in
// $TMPDIR, and the documentation's screenshot comes out as it was made.
TEST_F(ExportTest, ThePictureLeavesNothingInTheTemporaryFolderAndMatchesTheDocumentation) {
    const fs::path temporary = Folder() / "tmp";
    ASSERT_TRUE(fs::create_directory(temporary));
    const char* saved = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the text getenv points to. The pointer itself is later
    // used just to tell an unset variable from an empty one.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    const std::string docs = std::string(TONQUILL_SOURCE_DIR) + "/docs/";
    const Result r = Export({"png", docs + "example.zel", "-o", Path("main-screen.png")});
    // Put back before the assertion that follows, since a failed ASSERT leaves the test at once.
    if (saved != nullptr)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_EQ(r.code, exporter::ExitDone) << r.err;
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_EQ(Contents(Path("main-screen.png")), Contents(docs + "main-screen.png"));
}

// Every way of writing the output and the tune reads the same: the value joined or
// apart, the long name with = or apart, options before or after the tune, and -- before
// a tune whose name looks like an option.
TEST_F(ExportTest, TheCommandLineTakesOptionsInEveryFormGetoptKnows) {
    // Holds the same records as known.zel under a name that starts with a dash, so the resulting
    // MIDI files must be identical.
    WriteTune("-t.zel", KnownTune);
    const std::string tune = WriteTune("known.zel", KnownTune);
    ASSERT_EQ(Export({"midi", tune, "-o", Path("reference.mid")}).code, exporter::ExitDone);
    const std::string out = Path("out.mid");
    const std::vector<std::vector<std::string>> forms = {
        {"midi", tune, "-o" + out},           {"midi", tune, "--output=" + out},
        {"midi", tune, "--output", out},      {"midi", "-o", out, tune},
        {"midi", "-qo", out, tune},           {"midi", "-o", out, "--", "-t.zel"},
        {"midi", "-o" + out, "--", "-t.zel"},
    };
    const fs::path before = fs::current_path();
    // The name has to be given relative to the folder: as a full path it would start with a slash
    // and no longer look like an option.
    fs::current_path(Folder());
    for (const std::vector<std::string>& args : forms) {
        // Without this, a form that wrote nothing could pass on the file left by the one before
        // it.
        fs::remove(out);
        const Result r = Export(args);
        EXPECT_EQ(r.code, exporter::ExitDone) << args[1] << " " << args[2] << ": " << r.err;
        EXPECT_EQ(Contents(out), Contents(Path("reference.mid"))) << args[1] << " " << args[2];
    }
    // The same name without the -- before it is read as the option -t.
    const Result named = Export({"midi", "-o", out, "-t.zel"});
    fs::current_path(before);
    EXPECT_EQ(named.code, exporter::ExitUsage);
    EXPECT_NE(named.err.find("unknown option -t for midi"), std::string::npos) << named.err;
    const Result missing = Export({"midi", tune, "--output"});
    EXPECT_NE(missing.err.find("--output needs a file name"), std::string::npos) << missing.err;
}

TEST_F(ExportTest, InfoListsThePlayedSlotsWithTheirNearestNotesAndThePlayingTime) {
    const Result r = Export({"info", WriteTune("known.zel", KnownTune)});
    ASSERT_EQ(r.code, exporter::ExitDone) << r.err;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        // Splitting at white space leaves the words of a row and makes the column widths
        // irrelevant.
        rows.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    // Two lines come before the slots, so slot n is rows[n + 2], and one follows them. The nine
    // slot rows are one more than the event count of 8, which is the number of the last slot
    // played.
    ASSERT_EQ(rows.size(), 1u + 1u + 9u + 1u) << r.out;
    EXPECT_NE(r.out.find("9 records, 8 events"), std::string::npos) << r.out;
    EXPECT_EQ(rows[2], (std::vector<std::string>{"0", "0.00", "0", "rest"}));
    // A2 is 110 Hz, and 1200 * log2(112 / 110) is 31.2 cents. Slot 7 lies on the other side of the
    // same note: 109 Hz gives -15.8.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"1", "0.50", "112", "A2", "+31.2"}));
    EXPECT_EQ(rows[7], (std::vector<std::string>{"5", "0.40", "1000", "B5", "+21.3"}));
    EXPECT_EQ(rows[9], (std::vector<std::string>{"7", "0.25", "109", "A2", "-15.8"}));
    EXPECT_NE(r.out.find("playing time 2.75 s"), std::string::npos) << r.out;
}

TEST(ExportPitch, NearestNotesAreNamedFromA440WithTheirCents) {
    struct Case {
        double hz;
        int midi;
        const char* name;
        double cents;
    };
    // Note 69 is A4 and twelve notes make an octave, numbered midi / 12 - 1 rounded down: 156
    // gives C12. The case of -1 shows why the rounding matters, as it has to become B-2. 65535 is
    // the highest pitch a 16-bit field holds.
    const Case cases[] = {
        {440.0, 69, "A4", 0.0},     {261.6256, 60, "C4", 0.0}, {277.1826, 61, "C#4", 0.0},
        {450.0, 69, "A4", 38.9},    {430.0, 69, "A4", -39.8},  {8.1758, 0, "C-1", 0.0},
        {12543.85, 127, "G9", 0.0}, {7.7, -1, "B-2", -3.8},    {65535.0, 156, "C12", -37.7},
    };
    for (const Case& c : cases) {
        const exporter::NearestNote note = exporter::NearestNoteFor(c.hz);
        EXPECT_EQ(note.midi, c.midi) << c.hz;
        EXPECT_EQ(exporter::NoteName(note.midi), c.name) << c.hz;
        EXPECT_NEAR(note.cents, c.cents, 0.1) << c.hz;
    }
}

TEST_F(ExportTest, ATuneWithNothingToPlayGivesSoundOfNoLength) {
    // The signature alone, with no records after it, is accepted as a tune.
    const std::string tune = WriteFile("empty.zel", "Zel_v2");
    ASSERT_EQ(Export({"wav", tune, "-o", Path("empty.wav")}).code, exporter::ExitDone);
    const Sound sound = ReadSound(Path("empty.wav"));
    // The file must still be a readable WAV with its usual rate, just without frames.
    EXPECT_EQ(sound.info.samplerate, 48000);
    EXPECT_EQ(sound.info.frames, 0);
    const Result info = Export({"info", tune});
    EXPECT_NE(info.out.find("0 events"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("nothing to play"), std::string::npos) << info.out;
    // A beep line and a ringtone cannot be silent: they fail, and write nothing.
    for (const std::string command : {"beep", "rtttl"}) {
        const Result r = Export({command, tune, "-o", Path("silent.txt")});
        EXPECT_EQ(r.code, exporter::ExitFailed) << command;
        EXPECT_NE(r.err.find("empty.zel: no tone to play"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Path("silent.txt"))) << command;
    }
}

// At 150 beats a minute a quarter note is 40 hundredths, as is a slot of 37 with the break
// after it. A tick (a tone held for no time) gives its time to the note before it, and
// the silence after the last tone pauses to the tune's end.
TEST_F(ExportTest, ARingtoneHasNoNoteForATickAndPausesToTheEnd) {
    struct Case {
        std::vector<Record> tune;
        std::string ringtone;
    };
    const Case cases[] = {
        // 34 + 3 + 0 + 3 to the next onset; 3 + 157 + 3 + 0 + 3 of silence at the end.
        {{{34, 440}, {0, 988}, {37, 523}, {40, 659}, {157, 0}, {0, 0}}, "ticks:d=4,o=5,b=150:a4,c,e,1p,32p\n"},
        // A tick before a rest is silence within it: 3 + 0 + 3 + 71 + 3 to the next onset.
        // One after the last tone leaves 3 + 0 + 3 + 0 + 3 of silence.
        {{{40, 440}, {0, 988}, {71, 0}, {37, 523}, {40, 587}, {0, 988}, {0, 0}}, "ticks:d=4,o=5,b=150:a4,2p,c,d,16p\n"},
    };
    for (const Case& c : cases) {
        const Result r = Export({"rtttl", WriteTune("ticks.zel", c.tune), "--bpm", "150"});
        EXPECT_EQ(r.code, exporter::ExitDone) << r.err;
        EXPECT_EQ(r.out, c.ringtone);
    }
    // Ticks and rests alone sound no tone: no ringtone.
    const Result r = Export({"rtttl", WriteTune("ticks.zel", {{0, 440}, {100, 0}, {0, 523}, {0, 0}})});
    EXPECT_EQ(r.code, exporter::ExitFailed);
    EXPECT_NE(r.err.find("ticks.zel: no tone to play"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(ExportTest, BadInputsAndOutputsGiveOneLineTheirExitCodeAndNoFile) {
    const std::string tune = WriteTune("good.zel", KnownTune);
    const std::string wrongSignature = WriteFile("wrong.zel", std::string("Zel_V2") + std::string(8, '\0'));
    const std::string shortFile = WriteFile("short.zel", "Zel");
    // Names every command takes as an output, the wav command included.
    const std::string folder = Path("folder.wav");
    fs::create_directory(folder);
    const std::string self = WriteTune("self.wav", KnownTune);
    // 70 slots of 655.35 s: more than a WAV file can count, though FLAC could hold it.
    const std::string endless = WriteTune("endless.zel", std::vector<Record>(70, Record{65535, 440}));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case badTunes[] = {
        {{Path("missing.zel")}, exporter::ExitUnreadable, "missing.zel: No such file or directory"},
        {{folder}, exporter::ExitUnreadable, "folder.wav: is a directory"},
        {{wrongSignature}, exporter::ExitNotATune, "wrong.zel: not a tune file"},
        {{shortFile}, exporter::ExitNotATune, "short.zel: not a tune file"},
    };
    const std::string plain = WriteFile("plain", "not a folder");
    const std::string dangling = Path("dangling.wav"), loop = Path("loop.wav");
    fs::create_symlink(Path("nothing.wav"), dangling);
    fs::create_symlink(loop, loop);
    const Case badOutputs[] = {
        {{tune, "-o", Path("nowhere/out.wav")}, exporter::ExitCannotWrite, "out.wav: no such directory"},
        {{tune, "-o", plain + "/out.wav"}, exporter::ExitCannotWrite, "out.wav: not a directory"},
        {{tune, "-o", dangling}, exporter::ExitCannotWrite, "dangling.wav: is a symbolic link that leads nowhere"},
        {{tune, "-o", loop}, exporter::ExitCannotWrite, "loop.wav: is a symbolic link that leads nowhere"},
        {{tune, "-o", folder}, exporter::ExitCannotWrite, "folder.wav: is a directory"},
        {{self, "-o", self}, exporter::ExitUsage, "self.wav: that is the tune file itself"},
    };
    const std::vector<std::string> before = Files();
    for (const std::string command : {"info", "wav", "midi", "png"}) {
        std::vector<Case> all(std::begin(badTunes), std::end(badTunes));
        if (command != "info") {
            for (Case& c : all) c.args.insert(c.args.end(), {"-o", Path("out.wav")});
            all.insert(all.end(), std::begin(badOutputs), std::end(badOutputs));
        }
        // The output place is fine; the request is what FLAC would meet.
        if (command == "wav")
            all.push_back({{endless, "-o", Path("out.wav")}, exporter::ExitUsage, "too long for a WAV file"});
        for (const Case& c : all) {
            std::vector<std::string> args{command};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const Result r = Export(args);
            EXPECT_EQ(r.code, c.code) << command << ": " << c.says;
            EXPECT_EQ(r.out, "") << command << ": " << c.says;
            EXPECT_EQ(r.err.rfind("tonquill-export: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(Files(), before) << command << ": " << c.says << ": no output, no leftover";
        }
    }
    EXPECT_EQ(Contents(self), Contents(tune)) << "the tune is untouched";
    EXPECT_EQ(fs::read_symlink(dangling), Path("nothing.wav")) << "the links are left as they are";
    EXPECT_EQ(fs::read_symlink(loop), loop);
}

// A name with control characters in a complaint is shown escaped, as ls shows it: the
// complaint stays one line and no escape sequence reaches the terminal.
TEST_F(ExportTest, NamesInComplaintsShowTheirControlCharactersEscaped) {
    const std::string tune = WriteTune("good.zel", KnownTune);
    const std::string folder = Folder().string() + "/";
    // The expected text follows shell quoting: the plain quote closes, $'...' holds the escape,
    // and a new quote opens. A line feed between a and b gives 'a'$'\n''b'. Neighbouring control
    // bytes share one $'...', as \233\n does, and bytes without a short name appear in octal.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"info", folder + "a\nb.zel"}, "'" + folder + "a'$'\\n''b.zel': No such file or directory"},
        {{"midi", tune, "-o", folder + "\x1b]0;owned\a/out.mid"},
         "'" + folder + "'$'\\033'']0;owned'$'\\a''/out.mid': no such directory"},
        {{"wav", tune, "-o", folder + "\x1b[2J\r.wav/x.wav"}, "'" + folder + "'$'\\033''[2J'$'\\r''.wav/x.wav': "},
        {{"info", tune, "--\x9b\n"}, "unknown option '--'$'\\233\\n' for info"},
        {{"pl\nay"}, "no command called 'pl'$'\\n''ay'"},
    };
    for (const auto& c : cases) {
        const Result r = Export(c.args);
        // The cases fail for different reasons, so no single exit code is asked for.
        EXPECT_NE(r.code, exporter::ExitDone);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The line feed is missing from this set because the complaint ends with one; the count
        // above covers it.
        EXPECT_EQ(r.err.find_first_of("\x1b\r\a\x9b"), std::string::npos) << r.err;
    }
}

TEST_F(ExportTest, BadCommandLinesAreUsageErrors) {
    const std::string tune = WriteTune("good.zel", KnownTune);
    // These cover no command or an unknown one, a missing, repeated or unsuitable output, a
    // missing or repeated tune, options that belong to no such command, and a tempo just outside
    // its range: 0 and 901 are both refused.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"play", tune},
        {"help", "play"},
        {"wav", tune},
        {"wav", tune, "-o"},
        {"wav", tune, "-o", Path("out.mp3")},
        {"midi", tune, "-o", Path("a.mid"), "-o", Path("b.mid")},
        {"midi", tune, tune, "-o", Path("a.mid")},
        {"midi", "-o", Path("a.mid")},
        {"info", tune, "-o", Path("a.txt")},
        {"midi", tune, "--json", "-o", Path("a.mid")},
        {"png", tune, "--colour", "-o", Path("a.png")},
        {"wav", std::string(300, 'a') + ".zel", "-o", Path("a.wav")},
        {"rtttl", tune, "--bpm", "0"},
        {"rtttl", tune, "--bpm", "901"},
        {"rtttl", tune, "--bpm"},
        {"beep", tune, tune},
    };
    const std::vector<std::string> before = Files();
    for (const std::vector<std::string>& args : cases) {
        const Result r = Export(args);
        // The first argument may be read just when there is one; the first case has none.
        const std::string shown = args.empty() ? "(nothing)" : args[0] + " ...";
        EXPECT_EQ(r.code, exporter::ExitUsage) << shown;
        EXPECT_EQ(r.err.rfind("tonquill-export: ", 0), 0u) << shown << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(Files(), before);
}

TEST_F(ExportTest, HelpIsShownForTheToolAndForEachCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string first;
    };
    // Help wins over an otherwise faulty line: the png case ends in -o without its value and still
    // succeeds.
    const Case cases[] = {
        {{"--help"}, "tonquill-export: hear"},
        {{"help"}, "tonquill-export: hear"},
        {{"help", "wav"}, "Usage: tonquill-export wav"},
        {{"wav", "--help"}, "Usage: tonquill-export wav"},
        {{"midi", "-h"}, "Usage: tonquill-export midi"},
        {{"png", "--help", "-o"}, "Usage: tonquill-export png"},
        {{"info", "--help"}, "Usage: tonquill-export info"},
        {{"help", "beep"}, "Usage: tonquill-export beep"},
        {{"rtttl", "--help"}, "Usage: tonquill-export rtttl"},
    };
    for (const Case& c : cases) {
        const Result r = Export(c.args);
        EXPECT_EQ(r.code, exporter::ExitDone) << c.first;
        EXPECT_EQ(r.out.rfind(c.first, 0), 0u) << r.out;
        // Requested help belongs on the output stream, leaving the error stream empty.
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(Export({"help"}).out.find("the output cannot be written"), std::string::npos);
}

// A write that fails part-way (here: past a file-size limit) leaves the old output as
// it was, and no new file beside it.
TEST_F(ExportTest, AWriteThatFailsPartWayKeepsTheOldOutput) {
    const std::string tune = WriteTune("known.zel", KnownTune);
    for (const char* command : {"wav", "midi"}) {
        // Converted to a string because comparing the bare pointers would not compare the text.
        const std::string out = WriteFile(std::string("old.") + (std::string(command) == "wav" ? "wav" : "mid"), "old");
        const std::vector<std::string> before = Files();
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limit = saved;
        // Lowers the soft limit and keeps the hard one, so the process may raise it again. Past
        // the limit the system sends SIGXFSZ, which ends the process unless it is ignored or
        // handled; then the write fails with an error the export can report.
        limit.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const Result r = Export({command, tune, "-o", out});
        // Restored before the checks, as the limit would also hit files written by the test
        // program itself.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(r.code, exporter::ExitCannotWrite) << command;
        EXPECT_EQ(r.err.rfind("tonquill-export: " + out + ": ", 0), 0u) << r.err;
        EXPECT_EQ(Contents(out), "old") << command;
        // The listing includes the old output, so an equal one rules out a leftover partial file.
        EXPECT_EQ(Files(), before) << command;
    }
}

// A full disk, made as a small tmpfs filled up, in a mount namespace of the export's own
// (unshare), so that no privileges are needed: every format says so in the tool's words,
// and leaves nothing behind.
TEST_F(ExportTest, AFullDiskIsSaidInTheToolsWordsWhateverTheFormat) {
    const std::string tune = WriteTune("known.zel", KnownTune);
    const std::string disk = Path("disk");
    fs::create_directory(disk);
    constexpr int NoNamespace = 99;
    for (const std::string out : {"out.wav", "out.flac", "out.mid", "out.png", "out.beep", "out.rtttl"}) {
        const std::string command = out == "out.wav" || out == "out.flac" ? "wav"
                                    : out == "out.mid"                    ? "midi"
                                                                          : out.substr(4);
        const std::string err = Path("err.txt");
        const std::string line = "unshare --user --map-root-user --mount sh -c '"
                                 "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit " +
                                 std::to_string(NoNamespace) +
                                 "; head -c 1M /dev/zero > \"$1/fill\" 2>/dev/null; "
                                 "\"$2\" \"$3\" \"$4\" -o \"$1/$5\"; code=$?; ls \"$1\" >&2; exit $code' sh '" +
                                 disk + "' '" + TONQUILL_EXPORT_PROGRAM + "' " + command + " '" + tune + "' " + out +
                                 " 2>'" + err + "'";
        const int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == NoNamespace) GTEST_SKIP() << "no mount namespace here: " << Contents(err);
        const std::string said = Contents(err);
        EXPECT_EQ(WEXITSTATUS(status), exporter::ExitCannotWrite) << out << ": " << said;
        EXPECT_NE(said.find("tonquill-export: " + disk + "/" + out + ": no space left on the device\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.substr(said.find('\n') + 1), "fill\n") << "nothing but the filling is left on the disk";
    }
}

}  // namespace
