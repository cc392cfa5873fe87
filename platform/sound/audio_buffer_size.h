// How many frames the sound card's buffer holds: the fewest the audio thread keeps up
// with. Smaller buffers bring a key's tone sooner and cost more wake-ups.
#pragma once

#include <string>

namespace audiobuffer {

constexpr int DefaultBufferFrames = 256;  // 5.3 ms at 48 kHz
constexpr int SteadyBufferFrames = 512;   // where the audio thread goes when 256 is too few

struct BufferSize {
    int frames = DefaultBufferFrames;
    bool byHand = false;  // chosen by the user, and then kept
};

// The size the setting (TONQUILL_AUDIO_FRAMES, null when unset) chooses: 128, 256, 512 or
// 1024. Anything else gives the default and says why in `problem`.
BufferSize ChooseBufferSize(const char* setting, std::string& problem);

// The size to go on with once the audio thread fell behind: a chosen size stays, the
// default steps up to SteadyBufferFrames.
BufferSize AfterFallingBehind(const BufferSize& size);

}  // namespace audiobuffer
