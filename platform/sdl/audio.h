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

// SDL says that an audio device went away: if it is the speaker's, the sound is lost.
void SpeakerDeviceRemoved(uint32_t id);

// The speaker's upkeep on the program's thread, at each of its waits. After a quiet spell
// the audio thread is held, so that it does not wake a hundred times a second to render
// silence; the next change lets it go. A device that is lost (SDL says so, or a sounding
// stream's callbacks stop for half a second) or that never opened is tried for again once
// a second; a tone that sounds meanwhile sounds once one opens.
void TendSpeaker(int64_t now);
// The moment (monotonic micros) at which TendSpeaker next has work: the rest, the watch
// on a sounding stream or the next try for a device; -1 for none.
int64_t SpeakerDue();

}  // namespace sdl
