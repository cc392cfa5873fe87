#include "platform/backend.h"
#include "platform/services.h"
#include "platform/square_wave.h"

namespace services {

void SpeakerOn(uint16_t hz) {
    backend::Pump();
    backend::SpeakerTone(hz, synth::DivisorForHz(hz));
}

void SpeakerOff() {
    backend::Pump();
    backend::SpeakerSilent();
}

}  // namespace services
