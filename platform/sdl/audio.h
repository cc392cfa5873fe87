// The speaker on an SDL audio device. With no device every call does nothing.
#pragma once

#include <cstdint>

namespace sdl {

void OpenSpeaker();
void CloseSpeaker();
void SpeakerDivisor(uint16_t divisor);
void SpeakerSilence();

}  // namespace sdl
