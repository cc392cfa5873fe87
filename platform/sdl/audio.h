// The speaker on an SDL audio device. With no device every call does nothing.
#pragma once

#include <cstdint>

namespace sdl {

void OpenSpeaker();
void CloseSpeaker();
void SpeakerDivisor(uint16_t divisor);
void SpeakerSilence();
// A key or a click has come in (monotonic micros): a tone started soon after answers it
// and sounds as soon as it can; any other is timed by the program and keeps its timing.
void SpeakerHeardInput(int64_t now);

// After a quiet spell the audio thread is held, so that it does not wake a hundred times
// a second to render silence; the next change lets it go. The moment (monotonic micros)
// at which the speaker would rest, or -1 when it is resting, sounding or closed.
int64_t SpeakerRestDue();
void RestSpeakerIfDue(int64_t now);

}  // namespace sdl
