// The speaker on an SDL audio device. With no device every call does nothing.
#pragma once

#include <cstdint>

namespace sdl {

void OpenSpeaker();
void CloseSpeaker();
void SpeakerDivisor(uint16_t divisor);
void SpeakerSilence();

// After a quiet spell the audio thread is held, so that it does not wake a hundred times
// a second to render silence; the next change lets it go. The moment (monotonic micros)
// at which the speaker would rest, or -1 when it is resting, sounding or closed.
int64_t SpeakerRestDue();
void RestSpeakerIfDue(int64_t now);

}  // namespace sdl
