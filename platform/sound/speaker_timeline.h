// The speaker as the audio thread hears it: changes made at known moments on the program's
// thread, each sounded at its own sample.
//
// A tone that starts after a quiet spell (no change for BurstSeconds) in answer to a key
// sounds at the start of the next block rendered, the soonest it can. A change that
// follows another closely keeps its distance from that one to the sample, so a burst (a
// note's restart, a slot's start and its tone) sounds with the spacing it was made with;
// it can land in a later block than the one rendered when it arrived, and never before
// the block being rendered. An on that follows an off waits until the off has lasted
// MinBreakSeconds, so every break is heard.
//
// An off after a quiet spell may start a burst (a restart is an off and, moments later,
// an on), and the on can arrive after the off's block has been rendered. The off is
// therefore placed one block after its moment on the device's clock, which keeps it within
// the block being rendered (held back from its start by at most one block) and leaves room
// for any change that follows to land at its own spacing. So is a tone the program starts
// at a time of its own choosing (a playback's slot): each then sounds the same block after
// its moment, whatever came before it. A tone's start in answer to a key is never held.
//
// The device's queue is followed on the monotonic clock: how far the frames rendered run
// ahead of the time passed since the stream last started from empty, counted at the
// device's own rate. The device's clock is not the program's, so a lead counted at the
// nominal rate would creep through a stream, up or down, until it looked like a queue run
// dry; the rate is found from the leads themselves. A block asked for after the device must
// have played everything before it means the audio thread fell behind. A device just
// opened may start playing well after its first block: until it asks at its own pace, a
// block asked for later than its queue allows marks where it really started. After a rest
// (the audio thread held while the device drained) the first change is placed as far into
// the new stream as the queue ran ahead in steady state, and half a block more, the average
// wait for the next block: it sounds with the delay of steady state.
//
// A device that asks in bursts (a web page's audio thread) is timed by its caller, whose
// clock reads the device coarsely: each call's moment is taken as given, and a timed change
// after timed changes keeps its distance from the first of them to the sample, so that a
// playback keeps the spacing of the export while that reading settles.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/backend_rules.h"
#include "platform/sound/speaker_queue.h"
#include "platform/sound/square_wave.h"

namespace synth {

class SpeakerTimeline {
public:
    explicit SpeakerTimeline(int sampleRate);

    // Program side, one thread: tone on at this divisor (0 counts as 65536), or silence,
    // made at `micros` on the monotonic clock, in answer to input (`prompt`) or at a time
    // the program chose. False only if the queue is full.
    bool PostTone(int64_t micros, uint16_t divisor, bool prompt = true);
    bool PostSilence(int64_t micros);
    // Program side, while the audio thread is held and renders nothing: the device has
    // drained, and the next block rendered plays at once.
    void MarkRested();
    // True once a block was asked for later than the device could wait for it. Any thread.
    bool FellBehind() const;

    // Audio side, one thread: the next `frames` samples, asked for at `nowMicros`. A
    // device that takes `periodFrames` at a time but asks for them in several calls back
    // to back (a web page's audio thread, 128 frames a call) gives that period: a timed
    // change is then held back by it rather than by one call's frames.
    void Render(float* out, int frames, int64_t nowMicros, int periodFrames = 0);
    // The same where the audio thread cannot read the program's clock (a web page's audio
    // thread): nothing is held back and a rest is not followed, so a tone after a quiet
    // spell sounds at the next block.
    void Render(float* out, int frames);

    // Changes closer than this form a burst: a restart, or a slot's start and its tone.
    static constexpr double BurstSeconds = 0.05;
    static constexpr double MinBreakSeconds = 0.003;
    // The stream rests this long after the speaker fell silent: long after the fade-out,
    // long enough that a pause between phrases keeps it running.
    static constexpr int64_t QuietMicros = 2'000'000;
    // A tone this soon after a key or a click answers it (prompt).
    static constexpr int64_t AnswerMicros = backend_rules::AnswerMicros;

private:
    struct Placed {
        int64_t frame;
        uint32_t command;
    };

    // The lead at the nominal rate against the seconds since its stream started, as a
    // straight line fitted by least squares: the slope (the drift) is how many frames a
    // second the device plays beyond the nominal rate by the program's clock, the same for
    // every stream and so found from all of them; where the line starts is the stream's own.
    struct LeadLine {
        void Add(double seconds, double lead);
        void NewStream();
        double Drift(int sampleRate) const;
        double AtStart(int sampleRate) const;
        int64_t count = 0;  // the stream's points
        double meanSeconds = 0.0, meanLead = 0.0, sxx = 0.0, sxy = 0.0;
    };

    void RenderBlock(float* out, int frames);
    void FollowDevice(int64_t blockStart, int frames, int64_t now, int64_t previous);
    void FollowClock(int64_t blockStart, int64_t now);
    void Place(const SpeakerChange& change, int64_t blockStart, int64_t now);
    int64_t FramesIn(int64_t micros) const;
    // The frames the device plays in that time, by its own clock.
    double DeviceFramesIn(int64_t micros) const;

    SpeakerQueue queue_;
    SquareWave wave_;
    int64_t burstMicros_;
    int64_t minBreakFrames_;
    int64_t nextFrame_ = 0;  // the first frame of the next block

    // The stream as the device plays it: where it last started from empty, how far the
    // queue ran ahead of that start in steady state, and when the last block was asked for.
    bool started_ = false;
    int64_t anchorFrame_ = 0;
    int64_t anchorMicros_ = 0;
    bool leadKnown_ = false;
    bool judging_ = false;  // whether a late block counts: not while the device starts
    double leadFrames_ = 0.0;
    LeadLine leadLine_;
    int64_t lastCallMicros_ = 0;
    int64_t periodMicros_ = 1;
    int holdFrames_ = 0;    // how long a timed change is held back: the device's period
    bool clocked_ = false;  // blocks come with their moments on the program's clock
    bool bursty_ = false;   // and in several calls for each of the device's periods
    bool rested_ = false;   // written by the program only while this thread is held
    bool waking_ = false;   // the first change after a rest is still to be placed
    std::atomic<bool> fellBehind_{false};

    // On a bursty device, the first of the timed changes placed one after another since
    // the last answer to input, and where the clock put it.
    bool chaining_ = false;
    int64_t chainFrame_ = 0;
    int64_t chainMicros_ = 0;

    // The change placed last, and the last off.
    bool placedAny_ = false;
    int64_t lastMicros_ = 0;
    int64_t lastFrame_ = 0;
    int64_t lastPlannedFrame_ = 0;  // before stretching a break
    uint32_t lastCommand_ = 0;
    int64_t lastOffFrame_ = 0;

    // Placed changes whose frame is still ahead, oldest first.
    std::array<Placed, SpeakerQueue::Capacity> pending_{};
    std::size_t pendingHead_ = 0;
    std::size_t pendingCount_ = 0;
};

}  // namespace synth
