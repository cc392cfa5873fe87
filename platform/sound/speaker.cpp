#include "platform/machine/backend.h"
#include "platform/services.h"
#include "platform/sound/square_wave.h"

namespace services {

// The speaker changes first: a present, however slow, comes after the tone.
void SpeakerOn(uint16_t hz) {
    backend::SpeakerTone(hz, synth::DivisorForHz(hz));
    backend::ReadEventsAndPresent();
}

void SpeakerOff() {
    backend::SpeakerSilent();
    backend::ReadEventsAndPresent();
}

}  // namespace services
