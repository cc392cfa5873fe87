#include "platform/backend.h"
#include "platform/services.h"
#include "platform/square_wave.h"

namespace services {

// The speaker changes first: a present, however slow, comes after the tone.
void SpeakerOn(uint16_t hz) {
    backend::SpeakerTone(hz, synth::DivisorForHz(hz));
    backend::Pump();
}

void SpeakerOff() {
    backend::SpeakerSilent();
    backend::Pump();
}

}  // namespace services
