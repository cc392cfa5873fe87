// Speaker changes made at known moments, rendered block by block as the audio thread
// renders them: each must sound at its own sample.
#include "platform/sound/speaker_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sound/audio_buffer_size.h"
#include "platform/sound/square_wave.h"

namespace {

using synth::DivisorForHz;
using synth::SpeakerTimeline;
using synth::SquareWave;

constexpr int Rate = 48000;
constexpr int Block = 240;        // 5 ms
constexpr int64_t Period = 5000;  // micros a block lasts

struct Change {
    int64_t micros;
    uint16_t hz;  // 0: silence
    // When the program posts it, if later than its moment (a thread that was held up).
    int64_t posted = -1;
    bool prompt = true;  // in answer to a key, or (false) at a time the program chose
};

struct Sounded {
    int64_t frame;
    uint16_t hz;
};

void Post(SpeakerTimeline& timeline, const Change& c) {
    if (c.hz == 0)
        EXPECT_TRUE(timeline.PostSilence(c.micros));
    else
        EXPECT_TRUE(timeline.PostTone(c.micros, DivisorForHz(c.hz), c.prompt));
}

// What the audio thread renders when block b is asked for at b * Period and each change
// reaches it by the first block asked for once it is posted. Without `clocked`, blocks come
// without their moments, as a web page's audio thread renders them.
std::vector<float> Rendered(const std::vector<Change>& changes, int blocks, bool clocked = true) {
    SpeakerTimeline timeline(Rate);
    std::vector<float> out(static_cast<size_t>(blocks) * Block);
    std::vector<bool> sent(changes.size());
    for (int b = 0; b < blocks; ++b) {
        for (size_t i = 0; i < changes.size(); ++i) {
            const int64_t posted = changes[i].posted < 0 ? changes[i].micros : changes[i].posted;
            if (sent[i] || posted > b * Period) continue;
            Post(timeline, changes[i]);
            sent[i] = true;
        }
        if (clocked)
            timeline.Render(out.data() + static_cast<size_t>(b) * Block, Block, b * Period);
        else
            timeline.Render(out.data() + static_cast<size_t>(b) * Block, Block);
    }
    return out;
}

// The same oscillator with each change applied exactly at its frame.
std::vector<float> Expected(const std::vector<Sounded>& changes, int blocks) {
    SquareWave wave(Rate);
    std::vector<float> out(static_cast<size_t>(blocks) * Block);
    int64_t done = 0;
    for (const Sounded& c : changes) {
        wave.Render(out.data() + done, static_cast<int>(c.frame - done));
        done = c.frame;
        if (c.hz == 0)
            wave.Silence();
        else
            wave.SetDivisor(DivisorForHz(c.hz));
    }
    wave.Render(out.data() + done, static_cast<int>(static_cast<int64_t>(out.size()) - done));
    return out;
}

// The first frame where two renderings part, or -1.
int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin());
    return ia == a.end() ? -1 : ia - a.begin();
}

struct TimelineCase {
    std::string name;
    std::vector<Change> changes;
    std::vector<Sounded> sounded;
};

class SpeakerTimelinePlaces : public testing::TestWithParam<TimelineCase> {};

TEST_P(SpeakerTimelinePlaces, EachChangeAtItsSample) {
    const TimelineCase& c = GetParam();
    constexpr int Blocks = 120;
    EXPECT_EQ(FirstDifference(Rendered(c.changes, Blocks), Expected(c.sounded, Blocks)), -1);
}

// 1 ms is 48 frames; block b starts at frame 240 b and is asked for at 5 b ms.
const TimelineCase Cases[] = {
    // Both arrive before one block: the first at its start, the second 2 ms on.
    TimelineCase{"TwoWithinOneBlock", {{11'000, 220}, {13'000, 0}}, {{3 * Block, 220}, {3 * Block + 96, 0}}},
    // After a quiet spell a tone starts at the start of the next block.
    TimelineCase{"AfterSilenceAtTheNextBlock", {{21'777, 330}}, {{5 * Block, 330}}},
    // So does a new pitch: it is the start of a note.
    TimelineCase{"NewPitchAtTheNextBlock", {{0, 220}, {150'500, 330}}, {{0, 220}, {31 * Block, 330}}},
    // The restart of a note: off, then on again half a millisecond later. The off is held
    // back by the 0.5 ms of its block's span that had passed (24 frames); the break is
    // stretched to 3 ms (144 frames), so it is heard.
    TimelineCase{"ShortBreakLastsThreeMilliseconds",
                 {{0, 112}, {100'500, 0}, {101'000, 112}},
                 {{0, 112}, {21 * Block + 24, 0}, {21 * Block + 168, 112}}},
    // The off of a restart is rendered in one block and its on arrives for the next: the
    // off, held back by 4 ms, leaves room for the on 4 ms after it.
    TimelineCase{"RestartWhoseOffWasRenderedKeepsItsSpacing",
                 {{0, 112}, {104'000, 0}, {108'000, 112}},
                 {{0, 112}, {21 * Block + 192, 0}, {21 * Block + 384, 112}}},
    // A tone the program starts at a time of its choosing (a slot of a playback) sounds
    // one block after its moment, as a held-back off does: 0.5 ms into its block.
    TimelineCase{"TimedToneOneBlockAfterItsMoment", {{200'500, 330, -1, false}}, {{41 * Block + 24, 330}}},
    // Restarts in quick succession, each break stretched to 3 ms: the stretch does not
    // push the next restart later.
    TimelineCase{"StretchedBreaksDoNotShiftTheRestarts",
                 {{100, 220}, {40'100, 0}, {41'100, 220}, {80'100, 0}, {81'100, 220}},
                 {{Block, 220}, {9 * Block, 0}, {9 * Block + 144, 220}, {17 * Block, 0}, {17 * Block + 144, 220}}},
    // A burst that spans blocks keeps its spacing: 15 ms (720 frames) and 8 ms (384)
    // after the change before, each seen in a later block than the one before it.
    TimelineCase{"BurstAcrossBlocksKeepsItsSpacing",
                 {{16'000, 220}, {31'000, 0}, {39'000, 147}},
                 {{4 * Block, 220}, {4 * Block + 720, 0}, {4 * Block + 1104, 147}}},
    // A change that reaches the audio thread later than its place in a burst sounds at
    // once: never before the block being rendered.
    TimelineCase{
        "LateInABurstAtTheBlockStart", {{20'000, 220}, {25'000, 330, 32'000}}, {{4 * Block, 220}, {7 * Block, 330}}},
    // A slot of Delay 0: on and off at one moment meet the oscillator at one frame, as in
    // the export, where the oscillator sounds its tick.
    TimelineCase{"DelayZeroSlotAtOneFrame", {{11'000, 440}, {11'000, 0}}, {{3 * Block, 440}, {3 * Block, 0}}},
    // A second burst after a quiet spell starts from the next block again.
    TimelineCase{"NewBurstAfterQuiet",
                 {{8'000, 220}, {9'000, 0}, {501'000, 330}, {503'000, 0}},
                 {{2 * Block, 220}, {2 * Block + 48, 0}, {101 * Block, 330}, {101 * Block + 96, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Changes, SpeakerTimelinePlaces, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TimelineCase>& info) { return info.param.name; });

// Blocks without their moments: nothing is held back, so every first change of a burst
// sounds at the start of the block rendered once it arrives, a slot's tone too; the rest of
// a burst keeps its spacing and a break still lasts 3 ms.
TEST(SpeakerTimeline, WithoutTheClockChangesStartTheNextBlockAndBurstsKeepTheirShape) {
    const TimelineCase cases[] = {
        {"AfterSilence", {{21'777, 330}}, {{5 * Block, 330}}},
        {"TimedTone", {{200'500, 330, -1, false}}, {{41 * Block, 330}}},
        {"ShortBreak", {{0, 112}, {100'500, 0}, {101'000, 112}}, {{0, 112}, {21 * Block, 0}, {21 * Block + 144, 112}}},
        {"BurstAcrossBlocks",
         {{16'000, 220}, {31'000, 0}, {39'000, 147}},
         {{4 * Block, 220}, {4 * Block + 720, 0}, {4 * Block + 1104, 147}}},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstDifference(Rendered(c.changes, 60, false), Expected(c.sounded, 60)), -1);
    }
}

TEST(SpeakerTimeline, ChangesAreNeitherMergedNorLost) {
    // 100 pitch changes 125 us (6 frames) apart, all arriving before one block: each one
    // alters the wave, so a merged or dropped change shows.
    std::vector<Change> changes;
    std::vector<Sounded> sounded;
    for (int i = 0; i < 100; ++i) {
        const uint16_t hz = i % 2 ? 392 : 109;
        changes.push_back({125 * i, hz, 0});
        sounded.push_back({6 * i, hz});
    }
    EXPECT_EQ(FirstDifference(Rendered(changes, 8), Expected(sounded, 8)), -1);
}

TEST(SpeakerTimeline, BreakIsSilentForThreeMilliseconds) {
    // Silence between the fade-out and the restart: exact zeros for at least 3 ms less the
    // two 1 ms ramps and the cone's short tail.
    // The off comes a whole block's span after the block before was asked for, so it is
    // held back by a whole block.
    const std::vector<float> x = Rendered({{0, 392}, {100'000, 0}, {100'500, 392}}, 24);
    const auto off = x.begin() + 21 * Block;
    const auto on = std::find_if(off + 96, x.end(), [](float v) { return v != 0.0f; });
    const auto lastSound =
        std::find_if(std::make_reverse_iterator(on - 1), x.rend(), [](float v) { return std::abs(v) > 1e-4f; });
    EXPECT_GE(on - off, 144);
    EXPECT_GE(on - lastSound.base(), 48);
}

// A sound server that keeps one block queued: started from empty it plays the first block
// at once and asks for a second at once, then for each next block when one has played.
// A server that starts slowly (`startup`, as one just opened does) plays the first block
// and asks for the second only that much later. A held-up audio thread (`late`) asks
// later; a block asked for after the queue ran dry plays as soon as it is rendered. A
// block lasts `period` micros on the program's clock, which the device's own clock need
// not keep.
class Stream {
public:
    explicit Stream(int64_t period = Period) : period_(period) {}

    SpeakerTimeline timeline{Rate};

    void StartAt(int64_t micros, int64_t startup = 0) {
        nextPlay_ = micros + startup;
        Ask(micros);
        Ask(micros + startup);
    }
    void RunUntil(int64_t micros, int64_t late = 0) {
        while (nextPlay_ - period_ <= micros) Ask(nextPlay_ - period_ + late);
    }
    int64_t AskedFor() const { return static_cast<int64_t>(samples_.size()); }
    // When the next block is asked for, unless late.
    int64_t NextAsk() const { return nextPlay_ - period_; }
    // When a rendered frame is heard.
    int64_t HeardAt(int64_t frame) const {
        return plays_[static_cast<size_t>(frame / Block)] + (frame % Block) * period_ / Block;
    }
    // The first sounding frame from `from` on, and the first silent one after it.
    std::pair<int64_t, int64_t> ToneFrom(int64_t from) const {
        const auto on = std::find_if(samples_.begin() + from, samples_.end(), [](float v) { return v != 0.0f; });
        const auto off = std::find_if(on, samples_.end(), [](float v) { return v == 0.0f; });
        return {on - samples_.begin(), off - samples_.begin()};
    }
    // A change at a moment of the program's choosing (a playback's slot, or its end),
    // posted once that moment has come, as the program posts it. The first frame rendered
    // after it is posted.
    int64_t Timed(int64_t micros, uint16_t hz) {
        RunUntil(micros);
        if (hz == 0)
            timeline.PostSilence(micros);
        else
            timeline.PostTone(micros, DivisorForHz(hz), false);
        return AskedFor();
    }
    // One press: a tone on at `micros`, off `heldMicros` later, rendered until it is over.
    // Its onset and end, as heard, from the moment of the press.
    std::pair<int64_t, int64_t> Press(int64_t micros, int64_t heldMicros) {
        const int64_t from = AskedFor();
        timeline.PostTone(micros, DivisorForHz(220));
        RunUntil(micros + heldMicros);
        timeline.PostSilence(micros + heldMicros);
        RunUntil(micros + heldMicros + 50'000);
        const auto [on, off] = ToneFrom(from);
        return {HeardAt(on) - micros, HeardAt(off) - micros};
    }

private:
    void Ask(int64_t at) {
        nextPlay_ = std::max(nextPlay_, at);
        samples_.resize(samples_.size() + Block);
        timeline.Render(samples_.data() + samples_.size() - Block, Block, at);
        plays_.push_back(nextPlay_);
        nextPlay_ += period_;
    }
    int64_t period_;
    std::vector<float> samples_;
    std::vector<int64_t> plays_;  // when each block's first frame is heard
    int64_t nextPlay_ = 0;
};

TEST(SpeakerTimeline, AfterARestAToneIsHeardAsInSteadyState) {
    // In steady state a press waits for the next block, so its delay depends on where in
    // a block's span it comes; over a block's span of moments it averages out. After a
    // 3 s rest a press (the audio thread waking 80 us later, the queue long drained) has
    // that average delay wherever it comes, and its 300 ms tone lasts as long as on average.
    // So also on a device whose clock runs 0.1 % fast or slow, whose lead creeps by 3 ms
    // over the 3 s before the rest against the program's clock, and after a stream whose
    // device started 30 ms after its first block, as one just opened does.
    const std::pair<int64_t, int64_t> devices[] = {
        {Period, 0}, {Period - 5, 0}, {Period + 5, 0}, {Period, 30'000}, {Period + 5, 30'000}};
    for (const auto& [period, startup] : devices) {
        SCOPED_TRACE("a block lasting " + std::to_string(period) + " us, started " + std::to_string(startup) +
                     " us late");
        constexpr int Phases = 50;
        double steadyOn = 0.0, steadyLength = 0.0;
        for (int i = 0; i < Phases; ++i) {
            Stream steady(period);
            steady.StartAt(0);
            steady.RunUntil(1'000'000);
            const auto [on, off] =
                steady.Press(steady.NextAsk() - period + (2 * i + 1) * period / (2 * Phases), 300'000);
            steadyOn += static_cast<double>(on) / Phases;
            steadyLength += static_cast<double>(off - on) / Phases;
        }
        for (const int64_t phase : {int64_t{300}, int64_t{2'100}, int64_t{4'900}}) {
            Stream rested(period);
            rested.StartAt(0, startup);
            rested.RunUntil(3'000'000);
            rested.timeline.MarkRested();
            const int64_t press = 6'000'000 + phase;
            rested.timeline.PostTone(press, DivisorForHz(220));
            const int64_t from = rested.AskedFor();
            rested.StartAt(press + 80);
            rested.RunUntil(press + 300'000);
            rested.timeline.PostSilence(press + 300'000);
            rested.RunUntil(press + 350'000);
            const auto [on, off] = rested.ToneFrom(from);
            const int64_t wakeOn = rested.HeardAt(on) - press;
            const int64_t wakeOff = rested.HeardAt(off) - press;
            EXPECT_NEAR(wakeOn, steadyOn, 1e6 / Rate) << "press " << phase << " us into a block";
            EXPECT_NEAR(wakeOff - wakeOn, steadyLength, 1e6 / Rate) << "press " << phase << " us into a block";
            EXPECT_FALSE(rested.timeline.FellBehind());
        }
    }
}

// A timed tone (a playback's slot) sounds one block after its moment beyond the queue's
// lead, here two blocks in all: through a stream of minutes on a device whose clock runs
// 0.1 % fast or slow, whose lead against the program's clock creeps by a block every 5 s,
// and after a rest that follows it. So also where the stream's first paced block came
// 2 ms late: a line through the first few blocks is no measure of the device's clock.
TEST(SpeakerTimeline, TimedTonesKeepTheirDelayOnADriftingDevice) {
    const std::pair<int64_t, int64_t> devices[] = {{Period, 0}, {Period - 5, 0}, {Period + 5, 0}, {Period, 2'000}};
    for (const auto& [period, firstLate] : devices) {
        SCOPED_TRACE("a block lasting " + std::to_string(period) + " us, the first paced one " +
                     std::to_string(firstLate) + " us late");
        Stream stream(period);
        stream.StartAt(0);
        stream.RunUntil(stream.NextAsk(), firstLate);
        std::vector<std::pair<int64_t, int64_t>> ons;  // each tone's moment and the frame it is looked for from
        // Tones of 0.3 s at moments in every phase of a block, 0.7 s apart over 100 s.
        for (int64_t i = 0; i < 144; ++i) {
            const int64_t micros = 1'000'000 + i * 697'123;
            ons.emplace_back(micros, stream.Timed(micros, 330));
            stream.Timed(micros + 300'000, 0);
        }
        stream.RunUntil(stream.NextAsk() + 100'000);
        stream.timeline.MarkRested();
        const int64_t wake = stream.NextAsk() + 3'001'234;
        ons.emplace_back(wake, stream.AskedFor());
        stream.timeline.PostTone(wake, DivisorForHz(330), false);
        stream.StartAt(wake + 80);
        stream.Timed(wake + 300'000, 0);
        stream.RunUntil(wake + 400'000);
        // Heard from its first sounding frame, the ramp's second; to the frame.
        const double frame = static_cast<double>(period) / Block;
        for (const auto& [micros, from] : ons)
            EXPECT_NEAR(stream.HeardAt(stream.ToneFrom(from).first) - micros, 2 * period + frame, frame)
                << "a tone at " << micros << " us";
        EXPECT_FALSE(stream.timeline.FellBehind());
    }
}

// A web page's audio thread asks for 128 frames a call, but in bursts: as much as the
// device takes at once (600 frames every 12.5 ms, 4 or 5 calls back to back). Its only
// clock reads whole bursts, so it times each call as the page's audio thread does: from
// the earliest any burst came for its frames, plus the frames since, less `settling`, by
// which that reading is still too late in a stream's first bursts. A timed change posts at
// its moment.
class BurstyDevice {
public:
    BurstyDevice(int period, int64_t settling = 0) : period_(period), settling_(settling) {}

    SpeakerTimeline timeline{Rate};
    std::vector<float> samples;

    void RunUntil(int64_t micros) {
        for (int64_t at = static_cast<int64_t>(samples.size()) * 1'000'000 / Rate / Burst * Burst; at <= micros;
             at += Burst) {
            const int64_t played = at * Rate / 1'000'000;
            least_ = std::min(least_, at - static_cast<int64_t>(samples.size()) * 1'000'000 / Rate);
            const int64_t reading = at < SettledBy ? settling_ : 0;
            while (static_cast<int64_t>(samples.size()) < played + Buffer) {
                const int64_t now = least_ + static_cast<int64_t>(samples.size()) * 1'000'000 / Rate + reading;
                samples.resize(samples.size() + Quantum);
                timeline.Render(samples.data() + samples.size() - Quantum, Quantum, now, period_);
            }
        }
    }
    // A tone at `micros` for `heldMicros`: when it is heard after its moment, and for how long.
    std::pair<int64_t, int64_t> Timed(int64_t micros, int64_t heldMicros) {
        RunUntil(micros);
        const std::size_t from = samples.size();
        timeline.PostTone(micros, DivisorForHz(330), false);
        RunUntil(micros + heldMicros);
        timeline.PostSilence(micros + heldMicros);
        RunUntil(micros + heldMicros + 30'000);
        const auto on = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(),
                                     [](float v) { return v != 0.0f; });
        const auto off = std::find_if(on, samples.end(), [](float v) { return v == 0.0f; });
        return {(on - samples.begin()) * 1'000'000 / Rate - micros, (off - on) * 1'000'000 / Rate};
    }

    static constexpr int Quantum = 128, DeviceFrames = 600, Buffer = 2 * DeviceFrames;
    static constexpr int64_t Burst = 12'500, SettledBy = 1'200'000;

private:
    int period_;
    int64_t settling_;
    int64_t least_ = INT64_MAX;
};

// Told its period (the page's audio thread tells the largest burst, and a call more for a
// change's way to it), the timeline holds a timed tone back by it, so each tone is heard
// the same time after its moment wherever in the period it comes; held back by one call's
// frames only, a tone that comes after a burst would wait for the next one.
TEST(SpeakerTimeline, TimedTonesKeepTheirDelayOnADeviceThatAsksInBursts) {
    for (const int period : {6 * BurstyDevice::Quantum, 0}) {
        SCOPED_TRACE(period ? "told the device's period" : "not told it");
        BurstyDevice device(period);
        device.RunUntil(1'000'000);
        std::vector<int64_t> delays;
        for (int64_t i = 0; i < 40; ++i)  // every phase of a burst
            delays.push_back(device.Timed(1'000'000 + i * 301'017, 150'000).first);
        const auto [least, most] = std::minmax_element(delays.begin(), delays.end());
        if (period)
            EXPECT_LE(*most - *least, 50) << "from " << *least << " to " << *most << " us";
        else
            EXPECT_GT(*most - *least, BurstyDevice::Burst / 2) << "from " << *least << " to " << *most << " us";
    }
}

// While the reading of such a clock settles (here it moves 6 ms, a stream's first second),
// a playback's slots keep their spacing from its first to the sample: every tone has the
// delay and the length of the first.
TEST(SpeakerTimeline, APlaybackKeepsItsSpacingWhileTheClockSettles) {
    BurstyDevice device(6 * BurstyDevice::Quantum, 6'000);
    device.RunUntil(200'000);
    const auto first = device.Timed(1'000'000, 70'000);
    for (int64_t i = 1; i < 12; ++i) {
        const auto tone = device.Timed(1'000'000 + i * 100'000, 70'000);
        EXPECT_NEAR(tone.first, first.first, 21) << "tone " << i;
        EXPECT_NEAR(tone.second, first.second, 21) << "tone " << i;
    }
}

TEST(SpeakerTimeline, FallsBehindOnlyWhenABlockComesTooLate) {
    // So also on a device whose clock runs 0.1 % fast or slow, through a stream of a minute.
    for (const int64_t period : {Period, Period - 5, Period + 5}) {
        SCOPED_TRACE("a block lasting " + std::to_string(period) + " us");
        Stream stream(period);
        stream.StartAt(0);
        // Blocks asked for up to 0.5 ms late in no pattern, every 7 s two 3 ms late (of the
        // 5 ms a queue holds), a rest and a wake: the queue never ran dry.
        for (int64_t t = 0; t < 60'000'000; t += 10'000)
            stream.RunUntil(t, t % 7'000'000 == 0 ? 3'000 : t / 10'000 * 7'919 % 501);
        stream.timeline.MarkRested();
        stream.StartAt(63'000'000);
        stream.RunUntil(63'500'000, 1'000);
        EXPECT_FALSE(stream.timeline.FellBehind());
        // One block asked for 7 ms late, after its queue of one block (5 ms) had played.
        stream.RunUntil(63'505'000, 7'000);
        EXPECT_TRUE(stream.timeline.FellBehind());
    }
}

TEST(AudioBufferSize, StepsUpFromTheDefaultOnlyAfterFallingBehind) {
    std::string problem;
    const audiobuffer::BufferSize chosen = audiobuffer::ChooseBufferSize(nullptr, problem);
    EXPECT_EQ(chosen.frames, 256);
    EXPECT_EQ(audiobuffer::AfterFallingBehind(chosen).frames, 512);
    // A size chosen by hand is kept.
    for (const char* setting : {"128", "256", "512", "1024"}) {
        const audiobuffer::BufferSize byHand = audiobuffer::ChooseBufferSize(setting, problem);
        EXPECT_EQ(byHand.frames, std::atoi(setting));
        EXPECT_TRUE(problem.empty());
        EXPECT_EQ(audiobuffer::AfterFallingBehind(byHand).frames, byHand.frames);
    }
    EXPECT_EQ(audiobuffer::ChooseBufferSize("300", problem).frames, 256);
    EXPECT_NE(problem.find("300"), std::string::npos);
}

TEST(SpeakerQueue, CarriesEveryChangeAcrossThreadsInOrder) {
    synth::SpeakerQueue queue;
    constexpr int64_t Count = 200'000;
    std::thread producer([&] {
        for (int64_t i = 0; i < Count; ++i) {
            while (!queue.Push({i, static_cast<uint32_t>(i & 0xFFFF)})) std::this_thread::yield();
        }
    });
    int64_t expected = 0;
    synth::SpeakerChange change{};
    while (expected < Count) {
        if (!queue.Pop(change)) continue;
        ASSERT_EQ(change.micros, expected);
        ASSERT_EQ(change.command, static_cast<uint32_t>(expected & 0xFFFF));
        ++expected;
    }
    producer.join();
    EXPECT_FALSE(queue.Pop(change));
}

TEST(SpeakerQueue, RefusesAChangeOnlyWhenFull) {
    synth::SpeakerQueue queue;
    for (std::size_t i = 0; i < synth::SpeakerQueue::Capacity; ++i) ASSERT_TRUE(queue.Push({0, 1}));
    EXPECT_FALSE(queue.Push({0, 1}));
    synth::SpeakerChange change{};
    ASSERT_TRUE(queue.Pop(change));
    EXPECT_TRUE(queue.Push({0, 1}));
}

}  // namespace
