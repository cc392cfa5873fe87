#include "platform/sdl/audio.h"

#include <SDL.h>

#include <memory>

#include "platform/backend.h"
#include "platform/speaker_timeline.h"

namespace sdl {

namespace {

constexpr int SampleRate = 48000;
constexpr int BufferFrames = 512;
// Long after the fade-out, long enough that a pause between phrases keeps it running.
constexpr int64_t QuietMicros = 2'000'000;

SDL_AudioDeviceID device = 0;
std::unique_ptr<synth::SpeakerTimeline> timeline;
// The speaker's state, kept also while no device is open, so a tone started before the
// device opens sounds once it does.
uint16_t divisor = 0;
int64_t silentSince = 0;
// The audio device's lock is held here: its thread waits on it instead of rendering.
bool resting = false;

void Wake() {
    if (!resting) return;
    resting = false;
    SDL_UnlockAudioDevice(device);
}

void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
    static_cast<synth::SpeakerTimeline*>(userdata)->Render(reinterpret_cast<float*>(stream),
                                                           len / static_cast<int>(sizeof(float)));
}

}  // namespace

void OpenSpeaker() {
    if (device != 0) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    auto speaker = std::make_unique<synth::SpeakerTimeline>(SampleRate);
    SDL_AudioSpec want{};
    want.freq = SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = BufferFrames;
    want.callback = Fill;
    want.userdata = speaker.get();
    // No changes allowed: SDL converts to whatever the device really takes, so the
    // oscillator always renders 48 kHz mono floats.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    timeline = std::move(speaker);
    silentSince = backend::MonotonicMicros();
    if (divisor != 0) timeline->PostTone(silentSince, divisor);
    SDL_PauseAudioDevice(device, 0);
}

void CloseSpeaker() {
    if (device == 0) return;
    Wake();
    SDL_CloseAudioDevice(device);
    device = 0;
    timeline.reset();
    divisor = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerDivisor(uint16_t tone) {
    divisor = tone;
    if (!timeline) return;
    timeline->PostTone(backend::MonotonicMicros(), tone);
    Wake();
}

// Silence when already silent changes nothing, so a break runs from its first off.
void SpeakerSilence() {
    if (divisor == 0) return;
    divisor = 0;
    if (!timeline) return;
    silentSince = backend::MonotonicMicros();
    timeline->PostSilence(silentSince);
    Wake();
}

int64_t SpeakerRestDue() {
    if (device == 0 || resting || divisor != 0) return -1;
    return silentSince + QuietMicros;
}

void RestSpeakerIfDue(int64_t now) {
    const int64_t due = SpeakerRestDue();
    if (due < 0 || now < due) return;
    SDL_LockAudioDevice(device);
    resting = true;
}

}  // namespace sdl
