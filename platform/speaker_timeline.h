// The speaker as the audio thread hears it: changes made at known moments on the program's
// thread, each sounded at its own sample.
//
// A change that follows a quiet spell (no change for BurstSeconds) sounds at the start of
// the next block rendered, the soonest it can. A change that follows another closely keeps
// its distance from that one to the sample, so a burst (a note's restart, a short slot)
// sounds with the spacing it was made with; it can land in a later block than the one
// rendered when it arrived, and never before the block being rendered. An on that follows
// an off waits until the off has lasted MinBreakSeconds, so every break is heard.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/speaker_queue.h"
#include "platform/square_wave.h"

namespace synth {

class SpeakerTimeline {
public:
    explicit SpeakerTimeline(int sampleRate);

    // Program side, one thread: tone on at this divisor (0 counts as 65536), or silence,
    // made at `micros` on the monotonic clock. False only if the queue is full.
    bool PostTone(int64_t micros, uint16_t divisor);
    bool PostSilence(int64_t micros);

    // Audio side, one thread: the next `frames` samples.
    void Render(float* out, int frames);

    // Changes closer than this (two blocks of 512 frames at 48 kHz) form a burst.
    static constexpr double BurstSeconds = 1024.0 / 48000.0;
    static constexpr double MinBreakSeconds = 0.003;

private:
    struct Placed {
        int64_t frame;
        uint32_t command;
    };

    void Place(const SpeakerChange& change, int64_t blockStart);

    SpeakerQueue queue_;
    SquareWave wave_;
    int64_t burstMicros_;
    int64_t minBreakFrames_;
    int64_t nextFrame_ = 0;  // the first frame of the next block

    // The change placed last, and the last off.
    bool placedAny_ = false;
    int64_t lastMicros_ = 0;
    int64_t lastFrame_ = 0;
    uint32_t lastCommand_ = 0;
    int64_t lastOffFrame_ = 0;

    // Placed changes whose frame is still ahead, oldest first.
    std::array<Placed, SpeakerQueue::Capacity> pending_{};
    std::size_t pendingHead_ = 0;
    std::size_t pendingCount_ = 0;
};

}  // namespace synth
