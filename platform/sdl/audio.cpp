#include "platform/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend_rules.h"
#include "platform/input/quote_name.h"
#include "platform/machine/backend.h"
#include "platform/sound/audio_buffer_size.h"
#include "platform/sound/speaker_timeline.h"

namespace sdl {

namespace {

// A device that is gone (the sound server restarted, or there is none) is tried for again
// this often, from the program's own waits: no thread of its own, no busy loop.
constexpr int64_t RetryMicros = 1'000'000;
// A running stream whose callbacks stop this long has lost its device, whether or not
// SDL says so.
constexpr int64_t StalledMicros = 500'000;

SDL_AudioDeviceID device = 0;
std::unique_ptr<synth::SpeakerTimeline> timeline;
audiobuffer::BufferSize bufferSize;
bool sizeChosen = false;
// The speaker's state, kept also while no device is open, so a tone started before the
// device opens sounds once it does.
uint16_t divisor = 0;
int64_t silentSince = 0;
int64_t inputAt = -synth::SpeakerTimeline::AnswerMicros;
// The audio device's lock is held here: its thread waits on it instead of rendering.
bool resting = false;
// When the audio thread last asked for frames, and when it last had to start asking (the
// device opened, or its thread let go after a rest).
std::atomic<int64_t> lastFill{0};
int64_t runningSince = 0;
// While the device is lost: when to try for one again; -1 otherwise.
int64_t retryAt = -1;

// When the stream last showed that it runs.
int64_t LastHeardFrom() { return std::max(lastFill.load(std::memory_order_relaxed), runningSince); }

void Wake() {
    if (!resting) return;
    resting = false;
    runningSince = backend::MonotonicMicros();
    // The device drained while its thread waited; the timeline hears so before it renders.
    timeline->MarkRested();
    SDL_UnlockAudioDevice(device);
}

void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
    const int64_t now = backend::MonotonicMicros();
    lastFill.store(now, std::memory_order_relaxed);
    static_cast<synth::SpeakerTimeline*>(userdata)->Render(reinterpret_cast<float*>(stream),
                                                           len / static_cast<int>(sizeof(float)), now);
}

bool OpenDevice(int frames) {
    auto speaker = std::make_unique<synth::SpeakerTimeline>(backend_rules::SampleRate);
    SDL_AudioSpec want{};
    want.freq = backend_rules::SampleRate;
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
    runningSince = silentSince;
    if (divisor != 0) timeline->PostTone(silentSince, divisor);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseDevice() {
    Wake();
    SDL_CloseAudioDevice(device);
    device = 0;
    timeline.reset();
    // A removal of the closed device still waiting in the event queue would otherwise be
    // taken for one of the next device, which SDL gives the same number.
    SDL_FlushEvent(SDL_AUDIODEVICEREMOVED);
}

// A buffer the audio thread cannot keep filled drops out; a longer one costs latency
// only, so the rest of the run uses that. The device is opened anew, which would break a
// tone: that waits for an off, or for a silence.
bool StepUpIfBehind() {
    if (device == 0 || divisor != 0 || !timeline->FellBehind()) return false;
    const audiobuffer::BufferSize larger = audiobuffer::AfterFallingBehind(bufferSize);
    if (larger.frames == bufferSize.frames) return false;
    std::fprintf(stderr, "tonquill: the sound fell behind with %d-frame audio buffers; using %d from now on\n",
                 bufferSize.frames, larger.frames);
    CloseDevice();
    bufferSize = larger;
    OpenDevice(bufferSize.frames);
    return true;
}

// The sound card, in the size chosen or, where the sound server refuses it, in the size
// it keeps up with for sure; false with SDL's reason when there is none.
bool TryToOpen(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if (OpenDevice(bufferSize.frames)) return true;
    const audiobuffer::BufferSize larger = audiobuffer::AfterFallingBehind(bufferSize);
    if (larger.frames != bufferSize.frames && OpenDevice(larger.frames)) {
        bufferSize = larger;
        return true;
    }
    why = SDL_GetError();
    // Quit and started again at the next try, SDL looks for a sound server anew.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// One line for each time the sound goes; the tries after it are silent.
void DoWithoutDevice(const char* what, const std::string& why) {
    const std::string reason = why.empty() ? "" : " (SDL says \"" + shellquote::QuoteName(why) + "\")";
    std::fprintf(stderr, "tonquill: %s%s; trying for it again every second\n", what, reason.c_str());
    retryAt = backend::MonotonicMicros() + RetryMicros;
}

void LoseDevice(const char* what) {
    const std::string why = SDL_GetError();
    CloseDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    DoWithoutDevice(what, why);
}

}  // namespace

void OpenSpeaker() {
    if (device != 0 || retryAt >= 0) return;
    if (!sizeChosen) {
        std::string problem;
        bufferSize = audiobuffer::ChooseBufferSize(std::getenv("TONQUILL_AUDIO_FRAMES"), problem);
        if (!problem.empty()) std::fprintf(stderr, "tonquill: %s\n", problem.c_str());
        sizeChosen = true;
    }
    std::string why;
    if (!TryToOpen(why)) DoWithoutDevice("no sound device opened", why);
}

void SpeakerDeviceRemoved(uint32_t id) {
    if (device != 0 && id == device) LoseDevice("the sound device was lost");
}

void CloseSpeaker() {
    retryAt = -1;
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

int64_t SpeakerDue() {
    if (retryAt >= 0) return retryAt;
    if (device == 0 || resting) return -1;
    // A sounding stream is watched for callbacks that stop.
    if (divisor != 0) return LastHeardFrom() + StalledMicros;
    return silentSince + synth::SpeakerTimeline::QuietMicros;
}

void TendSpeaker(int64_t now) {
    if (retryAt >= 0) {
        std::string why;
        if (now >= retryAt) retryAt = TryToOpen(why) ? -1 : now + RetryMicros;
        return;
    }
    if (device == 0) return;
    if (!resting && now - LastHeardFrom() >= StalledMicros) {
        LoseDevice("the sound device stopped asking for sound");
        return;
    }
    StepUpIfBehind();
    if (resting || divisor != 0 || now < silentSince + synth::SpeakerTimeline::QuietMicros) return;
    SDL_LockAudioDevice(device);
    resting = true;
}

}  // namespace sdl
