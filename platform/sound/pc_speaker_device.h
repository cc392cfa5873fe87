// The PC's own speaker, where Linux has one: tones go to an input event device as
// EV_SND/SND_TONE events instead of to the sound card. TONQUILL_SPEAKER chooses it:
// "pcspkr" for the PC speaker's device, or the path of another event device that can
// sound a tone. Unset or empty means the sound card. For tests, TONQUILL_SPEAKER_LOG
// names a plain file that takes the device's place: it receives the events, and nothing
// sounds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound/speaker_output.h"

namespace pcspeaker {

// The device as a row of a backend's table of speaker outputs.
extern const SpeakerOutput DeviceOutput;

// Opens what TONQUILL_SPEAKER's value (or TONQUILL_SPEAKER_LOG) names, without waiting on
// it. False when it names nothing, or names something that cannot be opened or sound no
// tone (a plain file, a FIFO, /dev/null, a directory...); then one line on stderr has said
// which and why, with the name quoted and cut at 200 bytes.
bool OpenPcSpeaker(const std::string& chosen);
// Switches the tone off, then lets the device go.
void ClosePcSpeaker();
bool PcSpeakerOpen();
// A tone of hz, or 0 for silence. A tone after a silence waits until the silence has
// lasted the speaker's shortest break, so that every break is heard.
void PcSpeakerTone(uint16_t hz);

}  // namespace pcspeaker
