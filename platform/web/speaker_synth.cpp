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

// micros: when the program made the change, on its own monotonic clock.
void SynthTone(double micros, int divisor) {
    if (timeline) timeline->PostTone(static_cast<int64_t>(micros), static_cast<uint16_t>(divisor));
}

void SynthSilence(double micros) {
    if (timeline) timeline->PostSilence(static_cast<int64_t>(micros));
}

// The next `frames` samples (at most MaxFrames), or none before SynthStart.
const float* SynthRender(int frames) {
    if (!timeline || frames <= 0 || frames > MaxFrames) return nullptr;
    timeline->Render(block, frames);
    return block;
}

}  // extern "C"
