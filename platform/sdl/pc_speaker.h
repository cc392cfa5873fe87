// The PC's own speaker, where Linux has one: tones go to an input event device as
// EV_SND/SND_TONE events instead of to the sound card. TONQUILL_SPEAKER chooses it:
// "pcspkr" for the PC speaker's device, or the path of another event device (a plain
// file receives the events too). Unset or empty means the sound card.
#pragma once

#include <cstdint>

namespace sdl {

// Opens what TONQUILL_SPEAKER names. False when it names nothing, or when the device
// cannot be opened; then one line on stderr has said which and why.
bool OpenPcSpeaker();
// Switches the tone off, then lets the device go.
void ClosePcSpeaker();
bool PcSpeakerOpen();
// A tone of hz, or 0 for silence.
void PcSpeakerTone(uint16_t hz);

}  // namespace sdl
