// Speaker changes made at known moments, rendered block by block as the audio thread
// renders them: each must sound at its own sample.
#include "platform/speaker_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/square_wave.h"

namespace {

using synth::DivisorForHz;
using synth::SpeakerTimeline;
using synth::SquareWave;

constexpr int Rate = 48000;
constexpr int Block = 512;

struct Change {
    int beforeBlock;  // posted before this block is rendered
    int64_t micros;
    uint16_t hz;  // 0: silence
};

struct Sounded {
    int64_t frame;
    uint16_t hz;
};

// What the audio thread renders when the changes arrive as scripted.
std::vector<float> Rendered(const std::vector<Change>& changes, int blocks) {
    SpeakerTimeline timeline(Rate);
    std::vector<float> out(static_cast<size_t>(blocks) * Block);
    for (int b = 0; b < blocks; ++b) {
        for (const Change& c : changes) {
            if (c.beforeBlock != b) continue;
            if (c.hz == 0)
                EXPECT_TRUE(timeline.PostSilence(c.micros));
            else
                EXPECT_TRUE(timeline.PostTone(c.micros, DivisorForHz(c.hz)));
        }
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
    constexpr int Blocks = 24;
    EXPECT_EQ(FirstDifference(Rendered(c.changes, Blocks), Expected(c.sounded, Blocks)), -1);
}

// 1 ms is 48 frames.
const TimelineCase Cases[] = {
    // Both arrive before one block: the first at its start, the second 2 ms on.
    TimelineCase{"TwoWithinOneBlock", {{3, 1000, 220}, {3, 3000, 0}}, {{3 * Block, 220}, {3 * Block + 96, 0}}},
    // After a quiet spell a change sounds at the start of the next block.
    TimelineCase{"AfterSilenceAtTheNextBlock", {{5, 777, 330}}, {{5 * Block, 330}}},
    TimelineCase{"AfterAHeldToneAtTheNextBlock", {{1, 0, 220}, {9, 150'000, 330}}, {{Block, 220}, {9 * Block, 330}}},
    // The restart of a note: off, then on again half a millisecond later. The break
    // is stretched to 3 ms (144 frames), so it is heard.
    TimelineCase{"ShortBreakLastsThreeMilliseconds",
                 {{1, 0, 112}, {10, 100'000, 0}, {10, 100'500, 112}},
                 {{Block, 112}, {10 * Block, 0}, {10 * Block + 144, 112}}},
    // A burst that spans blocks keeps its spacing: 15 ms (720 frames) and 8 ms (384)
    // after the change before, each seen a block after the one before it.
    TimelineCase{"BurstAcrossBlocksKeepsItsSpacing",
                 {{4, 0, 220}, {5, 15'000, 0}, {6, 23'000, 147}},
                 {{4 * Block, 220}, {4 * Block + 720, 0}, {4 * Block + 1104, 147}}},
    // A change that comes in later than its place in a burst sounds at once: never
    // before the block being rendered.
    TimelineCase{"LateInABurstAtTheBlockStart", {{4, 0, 220}, {6, 5'000, 330}}, {{4 * Block, 220}, {6 * Block, 330}}},
    // A second burst after a quiet spell starts from the next block again.
    TimelineCase{"NewBurstAfterQuiet",
                 {{2, 0, 220}, {2, 1'000, 0}, {12, 500'000, 330}, {12, 502'000, 0}},
                 {{2 * Block, 220}, {2 * Block + 48, 0}, {12 * Block, 330}, {12 * Block + 96, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Changes, SpeakerTimelinePlaces, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TimelineCase>& info) { return info.param.name; });

TEST(SpeakerTimeline, ChangesAreNeitherMergedNorLost) {
    // 100 pitch changes 125 us (6 frames) apart, all arriving before one block: each one
    // alters the wave, so a merged or dropped change shows.
    std::vector<Change> changes;
    std::vector<Sounded> sounded;
    for (int i = 0; i < 100; ++i) {
        const uint16_t hz = i % 2 ? 392 : 109;
        changes.push_back({1, 125 * i, hz});
        sounded.push_back({Block + 6 * i, hz});
    }
    EXPECT_EQ(FirstDifference(Rendered(changes, 4), Expected(sounded, 4)), -1);
}

TEST(SpeakerTimeline, BreakIsSilentForThreeMilliseconds) {
    // Silence between the fade-out and the restart: exact zeros for at least 3 ms less the
    // two 1 ms ramps and the cone's short tail.
    const std::vector<float> x = Rendered({{1, 0, 392}, {10, 100'000, 0}, {10, 100'500, 392}}, 12);
    const auto off = x.begin() + 10 * Block;
    const auto on = std::find_if(off + 96, x.end(), [](float v) { return v != 0.0f; });
    const auto lastSound =
        std::find_if(std::make_reverse_iterator(on - 1), x.rend(), [](float v) { return std::abs(v) > 1e-4f; });
    EXPECT_GE(on - off, 144);
    EXPECT_GE(on - lastSound.base(), 48);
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
