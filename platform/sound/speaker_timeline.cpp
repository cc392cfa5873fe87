#include "platform/sound/speaker_timeline.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// How much sooner than the device's queue allows a block may be asked for before it
// counts as late: callbacks come a little early or late; a whole quarter block is no
// longer jitter but a queue run dry.
constexpr double LateBlocks = 0.25;
// The steady-state queue is an average over this many blocks.
constexpr double LeadBlocksAveraged = 16.0;
// A sound card's clock keeps its rate to well within this; a line through the first few
// blocks of a stream can be steeper, but that is their jitter, not the clock.
constexpr double MaxDrift = 0.005;

}  // namespace

SpeakerTimeline::SpeakerTimeline(int sampleRate)
    : wave_(sampleRate),
      burstMicros_(std::llround(BurstSeconds * 1e6)),
      minBreakFrames_(std::llround(MinBreakSeconds * sampleRate)) {}

bool SpeakerTimeline::PostTone(int64_t micros, uint16_t divisor, bool prompt) {
    return queue_.Push({micros, divisor == 0 ? 65536u : divisor, prompt});
}

bool SpeakerTimeline::PostSilence(int64_t micros) { return queue_.Push({micros, 0}); }

void SpeakerTimeline::MarkRested() { rested_ = true; }

bool SpeakerTimeline::FellBehind() const { return fellBehind_.load(std::memory_order_relaxed); }

int64_t SpeakerTimeline::FramesIn(int64_t micros) const {
    return std::llround(static_cast<double>(micros) * wave_.SampleRate() / 1e6);
}

double SpeakerTimeline::DeviceFramesIn(int64_t micros) const {
    return static_cast<double>(micros) * (wave_.SampleRate() + leadLine_.Drift(wave_.SampleRate())) / 1e6;
}

void SpeakerTimeline::FollowDevice(int64_t blockStart, int frames, int64_t now, int64_t previous) {
    periodMicros_ = std::max<int64_t>(std::llround(holdFrames_ * 1e6 / wave_.SampleRate()), 1);
    waking_ = started_ && rested_;
    if (started_ && !rested_) {
        const double seconds = static_cast<double>(now - anchorMicros_) / 1e6;
        const double rendered = static_cast<double>(blockStart - anchorFrame_);
        // Against the device's own clock, on which the lead stays level through a stream.
        const double lead = rendered - DeviceFramesIn(now - anchorMicros_);
        // A block cannot be heard before it is rendered: a lead below zero means the device
        // started later than thought, or ran dry meanwhile.
        if (lead >= 0.0) {
            // Blocks asked for back to back fill the queue after a start; only paced ones
            // show how far it runs ahead.
            if (now - previous >= periodMicros_ / 2) {
                leadFrames_ = leadKnown_ ? leadFrames_ + (lead - leadFrames_) / LeadBlocksAveraged : lead;
                leadKnown_ = true;
                judging_ = true;
                leadLine_.Add(seconds, rendered - seconds * wave_.SampleRate());
            }
            return;
        }
        // Before a paced block has come the device was still starting, and has only now
        // begun to play: all it was given since the start is still queued.
        if (!judging_) {
            anchorMicros_ = now;
            return;
        }
        // It ran dry, and counts from here; beyond a little jitter this block was asked for
        // too late.
        if (lead < -LateBlocks * frames) fellBehind_.store(true, std::memory_order_relaxed);
    }
    // The device starts again from empty: this block plays as soon as it is handed over.
    // It runs ahead as the last stream did, as all of that stream's paced blocks showed.
    if (leadLine_.count > 0) leadFrames_ = leadLine_.AtStart(wave_.SampleRate());
    leadLine_.NewStream();
    started_ = true;
    rested_ = false;
    judging_ = false;
    anchorFrame_ = blockStart;
    anchorMicros_ = now;
}

// A device that asks in bursts is timed by its caller from the frames themselves (a web
// page's audio thread: when the earliest burst came for them), so each call's moment is
// where its first frame lies on the program's clock, and nothing is queued beyond it.
void SpeakerTimeline::FollowClock(int64_t blockStart, int64_t now) {
    periodMicros_ = std::max<int64_t>(std::llround(holdFrames_ * 1e6 / wave_.SampleRate()), 1);
    waking_ = started_ && rested_;
    started_ = true;
    rested_ = false;
    leadFrames_ = 0.0;
    anchorFrame_ = blockStart;
    anchorMicros_ = now;
}

// Each stream's own means, and the sums about them of all streams: the slope within streams.
void SpeakerTimeline::LeadLine::Add(double seconds, double lead) {
    ++count;
    const double d = seconds - meanSeconds;
    meanSeconds += d / static_cast<double>(count);
    meanLead += (lead - meanLead) / static_cast<double>(count);
    sxx += d * (seconds - meanSeconds);
    sxy += d * (lead - meanLead);
}

void SpeakerTimeline::LeadLine::NewStream() {
    count = 0;
    meanSeconds = 0.0;
    meanLead = 0.0;
}

double SpeakerTimeline::LeadLine::Drift(int sampleRate) const {
    if (sxx <= 0.0) return 0.0;
    const double bound = MaxDrift * sampleRate;
    return std::clamp(sxy / sxx, -bound, bound);
}

double SpeakerTimeline::LeadLine::AtStart(int sampleRate) const { return meanLead - Drift(sampleRate) * meanSeconds; }

void SpeakerTimeline::Place(const SpeakerChange& change, int64_t blockStart, int64_t now) {
    int64_t frame = blockStart;
    const int64_t gap = change.micros - lastMicros_;
    const bool held = change.command == 0 || !change.prompt;
    if (waking_) {
        // The delay it has in steady state: the queue's lead, and a block more when held,
        // half a block otherwise, as a change waits on average that long for the next
        // block to be asked for.
        const int64_t wait = held ? periodMicros_ : periodMicros_ / 2;
        frame =
            blockStart + std::max<int64_t>(std::llround(leadFrames_ + DeviceFramesIn(change.micros + wait - now)), 0);
        waking_ = false;
        chaining_ = held && bursty_;
        chainFrame_ = frame;
        chainMicros_ = change.micros;
    } else if (placedAny_ && gap < burstMicros_) {
        frame = std::max(lastPlannedFrame_ + FramesIn(std::max<int64_t>(gap, 0)), blockStart);
    } else if (held && clocked_) {
        // One device period after the moment on the device's own clock, which callbacks
        // asked for early or late do not move.
        const int64_t due =
            anchorFrame_ + std::llround(DeviceFramesIn(change.micros - anchorMicros_) + leadFrames_) + holdFrames_;
        // No sooner than the block being rendered.
        const int64_t soonest = std::clamp<int64_t>(due, blockStart, blockStart + holdFrames_);
        int64_t planned = soonest;
        // On a device that asks in bursts, the clock reads it coarsely (a web page's audio
        // thread: whole milliseconds, bursts that come early or late by a period). There a
        // timed change after timed changes (a playback's slots) keeps its distance from the
        // first of them, to the sample, as long as that lies within a period of where the
        // clock puts it.
        if (chaining_) {
            const int64_t chained = chainFrame_ + std::llround(DeviceFramesIn(change.micros - chainMicros_));
            if (chained >= blockStart && std::abs(chained - soonest) <= holdFrames_)
                planned = chained;
            else
                chaining_ = false;
        }
        if (!chaining_ && bursty_) {
            chaining_ = true;
            chainFrame_ = soonest;
            chainMicros_ = change.micros;
        }
        frame = planned;
    } else {
        chaining_ = false;
    }
    // The next change of a burst keeps its spacing from where this one was planned: a
    // break stretched below does not push the rest of the burst later.
    lastPlannedFrame_ = frame;
    // A change placed ahead of its block is still to come: nothing overtakes it.
    if (placedAny_) frame = std::max(frame, lastFrame_);
    if (change.command != 0 && placedAny_ && lastCommand_ == 0)
        frame = std::max(frame, lastOffFrame_ + minBreakFrames_);
    if (change.command == 0) lastOffFrame_ = frame;
    placedAny_ = true;
    lastMicros_ = change.micros;
    lastFrame_ = frame;
    lastCommand_ = change.command;
    pending_[(pendingHead_ + pendingCount_) % pending_.size()] = {frame, change.command};
    ++pendingCount_;
}

void SpeakerTimeline::Render(float* out, int frames, int64_t nowMicros, int periodFrames) {
    if (frames <= 0) return;
    clocked_ = true;
    bursty_ = periodFrames > frames;
    holdFrames_ = std::max(frames, periodFrames);
    const int64_t blockStart = nextFrame_;
    const int64_t previous = lastCallMicros_;
    lastCallMicros_ = nowMicros;
    if (bursty_)
        FollowClock(blockStart, nowMicros);
    else
        FollowDevice(blockStart, frames, nowMicros, previous);
    SpeakerChange change{};
    while (pendingCount_ < pending_.size() && queue_.Pop(change)) Place(change, blockStart, nowMicros);
    waking_ = false;
    RenderBlock(out, frames);
}

void SpeakerTimeline::Render(float* out, int frames) {
    if (frames <= 0) return;
    clocked_ = false;
    bursty_ = false;
    SpeakerChange change{};
    while (pendingCount_ < pending_.size() && queue_.Pop(change)) Place(change, nextFrame_, 0);
    RenderBlock(out, frames);
}

void SpeakerTimeline::RenderBlock(float* out, int frames) {
    const int64_t blockStart = nextFrame_;
    int done = 0;
    while (pendingCount_ > 0) {
        const Placed& next = pending_[pendingHead_];
        if (next.frame >= blockStart + frames) break;
        const int at = static_cast<int>(next.frame - blockStart);
        wave_.Render(out + done, at - done);
        done = at;
        wave_.Apply(next.command);
        pendingHead_ = (pendingHead_ + 1) % pending_.size();
        --pendingCount_;
    }
    wave_.Render(out + done, frames - done);
    nextFrame_ = blockStart + frames;
}

}  // namespace synth
