/*
 * Turns timestamped speaker changes into square wave commands that land on exact samples. The
 * posting side only pushes to the queue; Render pops the changes, has Place give each a frame
 * number, and holds them in a ring until a block reaches them. Frames count from the first sample
 * rendered, so the poster's clock serves only to measure gaps.
 */
#include "platform/speaker_timeline.h"

#include <algorithm>
#include <cmath>

namespace synth {

SpeakerTimeline::SpeakerTimeline(int sampleRate)
    : wave_(sampleRate),
      burstMicros_(std::llround(BurstSeconds * 1e6)),
      minBreakFrames_(std::llround(MinBreakSeconds * sampleRate)) {}

bool SpeakerTimeline::PostTone(int64_t micros, uint16_t divisor) {
    // Command 0 means silence, so divisor 0 must be widened to stay a tone.
    return queue_.Push({micros, divisor == 0 ? 65536u : divisor});
}

bool SpeakerTimeline::PostSilence(int64_t micros) { return queue_.Push({micros, 0}); }

void SpeakerTimeline::Place(const SpeakerChange& change, int64_t blockStart) {
    int64_t frame = blockStart;
    const int64_t gap = change.micros - lastMicros_;
    if (placedAny_ && gap < burstMicros_) {
        // Rounds to the nearest frame: at 48 kHz a gap of 5990 µs gives 288. A negative gap counts
        // as 0.
        const int64_t spacing = (std::max<int64_t>(gap, 0) * wave_.SampleRate() + 500'000) / 1'000'000;
        frame = std::max(lastFrame_ + spacing, blockStart);
    }
    // A change placed ahead of its block is still to come: nothing overtakes it.
    if (placedAny_) frame = std::max(frame, lastFrame_);
    // At 48 kHz, an off at frame 1000 holds the next tone until 1144; changes following closely
    // are spaced from that later frame.
    if (change.command != 0 && placedAny_ && lastCommand_ == 0)
        frame = std::max(frame, lastOffFrame_ + minBreakFrames_);
    if (change.command == 0) lastOffFrame_ = frame;
    placedAny_ = true;
    lastMicros_ = change.micros;
    lastFrame_ = frame;
    lastCommand_ = change.command;
    // Needs a free slot, which Render checks before popping.
    pending_[(pendingHead_ + pendingCount_) % pending_.size()] = {frame, change.command};
    ++pendingCount_;
}

void SpeakerTimeline::Render(float* out, int frames) {
    if (frames <= 0) return;
    const int64_t blockStart = nextFrame_;
    SpeakerChange change{};
    while (pendingCount_ < pending_.size() && queue_.Pop(change)) Place(change, blockStart);

    int done = 0;
    while (pendingCount_ > 0) {
        const Placed& next = pending_[pendingHead_];
        // Frames never decrease along the ring, so the first one beyond this block ends the
        // search.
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
