// The speaker's timeline and square wave as a standalone WebAssembly module, for the
// page's audio thread (speaker_worklet.js): the program's thread posts each change with
// its moment, and the audio thread renders blocks from them, as on the desktop.
#include <cstdint>
#include <optional>

#include "platform/sound/speaker_timeline.h"

namespace {

// An AudioWorklet renders 128 frames at a time; the ScriptProcessorNode fallback more.
constexpr int MaxFrames = 4096;

std::optional<synth::SpeakerTimeline> timeline;
float block[MaxFrames];

}  // namespace

extern "C" {

void SynthStart(int sampleRate) { timeline.emplace(sampleRate); }

// micros: when the program made the change, on its own monotonic clock; prompt: whether
// it answers a key or a pointer, and so sounds at once.
void SynthTone(double micros, int divisor, int prompt) {
    if (timeline) timeline->PostTone(static_cast<int64_t>(micros), static_cast<uint16_t>(divisor), prompt != 0);
}

void SynthSilence(double micros) {
    if (timeline) timeline->PostSilence(static_cast<int64_t>(micros));
}

// The audio thread was held (the page's audio context suspended) and plays from empty.
void SynthRested() {
    if (timeline) timeline->MarkRested();
}

// The next `frames` samples (at most MaxFrames), or none before SynthStart. nowMicros:
// when they are asked for, on the program's clock; negative while the audio thread
// cannot tell, and then each change sounds in the next block. periodFrames: how many
// frames the device takes at a time, when it asks for them in several calls.
const float* SynthRender(int frames, double nowMicros, int periodFrames) {
    if (!timeline || frames <= 0 || frames > MaxFrames) return nullptr;
    if (nowMicros < 0)
        timeline->Render(block, frames);
    else
        timeline->Render(block, frames, static_cast<int64_t>(nowMicros), periodFrames);
    return block;
}

}  // extern "C"
