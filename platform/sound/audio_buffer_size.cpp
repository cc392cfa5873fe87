/*
 * Picks the audio buffer's size from a setting and raises it after an underrun, unless byHand
 * marks it as the user's choice.
 */
#include "platform/sound/audio_buffer_size.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace audiobuffer {

BufferSize ChooseBufferSize(const char* setting, std::string& problem) {
    problem.clear();
    if (setting == nullptr || *setting == '\0') return {};
    constexpr std::array<const char*, 4> Allowed = {"128", "256", "512", "1024"};
    // The whole text must match, so "0256" is refused and atoi sees only these four.
    for (const char* allowed : Allowed)
        if (std::strcmp(setting, allowed) == 0) return {std::atoi(allowed), true};
    problem = std::string("TONQUILL_AUDIO_FRAMES=") + setting + " is not 128, 256, 512 or 1024; using " +
              std::to_string(DefaultBufferFrames);
    return {};
}

BufferSize AfterFallingBehind(const BufferSize& size) {
    if (size.byHand) return size;
    // 256 becomes 512; a further call leaves 512.
    return {std::max(size.frames, SteadyBufferFrames), false};
}

}  // namespace audiobuffer
