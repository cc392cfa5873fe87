#include "platform/sdl/audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/machine/backend.h"
#include "platform/sound/audio_buffer_size.h"
#include "platform/sound/speaker_timeline.h"

namespace sdl {

namespace {

constexpr int SampleRate = 48000;

SDL_AudioDeviceID device = 0;
std::unique_ptr<synth::SpeakerTimeline> timeline;
synth::BufferSize bufferSize;
bool sizeChosen = false;
// The speaker's state, kept also while no device is open, so a tone started before the
// device opens sounds once it does.
uint16_t divisor = 0;
int64_t silentSince = 0;
int64_t inputAt = -synth::SpeakerTimeline::AnswerMicros;
// The audio device's lock is held here: its thread waits on it instead of rendering.
bool resting = false;

void Wake() {
    if (!resting) return;
    resting = false;
    // The device drained while its thread waited; the timeline hears so before it renders.
    timeline->MarkRested();
    SDL_UnlockAudioDevice(device);
}

void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
    static_cast<synth::SpeakerTimeline*>(userdata)->Render(
        reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)), backend::MonotonicMicros());
}

bool OpenDevice(int frames) {
    auto speaker = std::make_unique<synth::SpeakerTimeline>(SampleRate);
    SDL_AudioSpec want{};
    want.freq = SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(frames);
    want.callback = Fill;
    want.userdata = speaker.get();
    // No changes allowed: SDL converts to whatever the device really takes, so the
    // oscillator always renders 48 kHz mono floats in blocks of the size asked for.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) return false;
    timeline = std::move(speaker);
    silentSince = backend::MonotonicMicros();
    if (divisor != 0) timeline->PostTone(silentSince, divisor);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseDevice() {
    Wake();
    SDL_CloseAudioDevice(device);
    device = 0;
    timeline.reset();
}

// A buffer the audio thread cannot keep filled drops out; a longer one costs latency
// only, so the rest of the run uses that. The device is opened anew, which would break a
// tone: that waits for an off, or for a silence.
bool StepUpIfBehind() {
    if (device == 0 || divisor != 0 || !timeline->FellBehind()) return false;
    const synth::BufferSize larger = synth::AfterFallingBehind(bufferSize);
    if (larger.frames == bufferSize.frames) return false;
    std::fprintf(stderr, "tonquill: the sound fell behind with %d-frame audio buffers; using %d from now on\n",
                 bufferSize.frames, larger.frames);
    CloseDevice();
    bufferSize = larger;
    OpenDevice(bufferSize.frames);
    return true;
}

}  // namespace

void OpenSpeaker() {
    if (device != 0) return;
    if (!sizeChosen) {
        std::string problem;
        bufferSize = synth::ChooseBufferSize(std::getenv("TONQUILL_AUDIO_FRAMES"), problem);
        if (!problem.empty()) std::fprintf(stderr, "tonquill: %s\n", problem.c_str());
        sizeChosen = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // Where the sound server refuses the default, the size it keeps up with for sure.
    if (OpenDevice(bufferSize.frames)) return;
    const synth::BufferSize larger = synth::AfterFallingBehind(bufferSize);
    if (larger.frames != bufferSize.frames && OpenDevice(larger.frames)) {
        bufferSize = larger;
        return;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CloseSpeaker() {
    if (device == 0) return;
    CloseDevice();
    divisor = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerDivisor(uint16_t tone) {
    divisor = tone;
    if (!timeline) return;
    const int64_t now = backend::MonotonicMicros();
    timeline->PostTone(now, tone, now - inputAt < synth::SpeakerTimeline::AnswerMicros);
    Wake();
}

// Silence when already silent changes nothing, so a break runs from its first off.
void SpeakerSilence() {
    if (divisor == 0) return;
    divisor = 0;
    // A device opened anew starts silent.
    if (!timeline || StepUpIfBehind()) return;
    silentSince = backend::MonotonicMicros();
    timeline->PostSilence(silentSince);
    Wake();
}

void SpeakerHeardInput(int64_t now) { inputAt = now; }

int64_t SpeakerRestDue() {
    if (device == 0 || resting || divisor != 0) return -1;
    return silentSince + synth::SpeakerTimeline::QuietMicros;
}

void RestSpeakerIfDue(int64_t now) {
    StepUpIfBehind();
    const int64_t due = SpeakerRestDue();
    if (due < 0 || now < due) return;
    SDL_LockAudioDevice(device);
    resting = true;
}

}  // namespace sdl
