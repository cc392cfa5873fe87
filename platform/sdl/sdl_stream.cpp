// The sound card through SDL's audio device: its thread calls back for each block of the
// size asked for, and waits on the device's lock while the stream rests.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/backend_rules.h"
#include "platform/input/quote_name.h"
#include "platform/machine/backend.h"
#include "platform/sdl/audio_stream.h"
#include "platform/sound/audio_buffer_size.h"

namespace sdl {

namespace {

class SdlStream final : public AudioStream {
public:
    explicit SdlStream(audiobuffer::BufferSize& size) : size_(size) {}
    ~SdlStream() override { Close(); }

    // Opens the device in the size chosen or, where the sound server refuses it, in the
    // size it keeps up with for sure.
    bool Open(std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = Says(SDL_GetError());
            return false;
        }
        if (OpenDevice(size_.frames)) return true;
        const audiobuffer::BufferSize larger = audiobuffer::AfterFallingBehind(size_);
        if (larger.frames != size_.frames && OpenDevice(larger.frames)) {
            size_ = larger;
            return true;
        }
        why = Says(SDL_GetError());
        // Quit and started again at the next try, SDL looks for a sound server anew.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }

    synth::SpeakerTimeline& Timeline() override { return *timeline_; }

    void Rest() override {
        if (resting_) return;
        SDL_LockAudioDevice(device_);
        resting_ = true;
    }

    void Wake() override {
        if (!resting_) return;
        resting_ = false;
        runningSince_ = backend::MonotonicMicros();
        // The device drained while its thread waited; the timeline hears so before it renders.
        timeline_->MarkRested();
        SDL_UnlockAudioDevice(device_);
    }

    int64_t LastHeardFrom() const override {
        return std::max(lastFill_.load(std::memory_order_relaxed), runningSince_);
    }

    bool Lost(std::string&) const override { return false; }

    bool IsDevice(uint32_t id) const override { return device_ != 0 && id == device_; }

    // A buffer the audio thread cannot keep filled drops out; a longer one costs latency
    // only, so the rest of the run uses that. The device is opened anew, which would break
    // a tone: the speaker asks only while it is silent.
    bool KeepUp() override {
        if (!timeline_->FellBehind()) return false;
        const audiobuffer::BufferSize larger = audiobuffer::AfterFallingBehind(size_);
        if (larger.frames == size_.frames) return false;
        std::fprintf(stderr, "tonquill: the sound fell behind with %d-frame audio buffers; using %d from now on\n",
                     size_.frames, larger.frames);
        CloseDevice();
        size_ = larger;
        OpenDevice(size_.frames);
        return true;
    }

private:
    static std::string Says(const char* error) { return "SDL says \"" + shellquote::QuoteName(error) + "\""; }

    static void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<SdlStream*>(userdata);
        const int64_t now = backend::MonotonicMicros();
        self->lastFill_.store(now, std::memory_order_relaxed);
        self->timeline_->Render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)), now);
    }

    bool OpenDevice(int frames) {
        auto timeline = std::make_unique<synth::SpeakerTimeline>(backend_rules::SampleRate);
        SDL_AudioSpec want{};
        want.freq = backend_rules::SampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = static_cast<Uint16>(frames);
        want.callback = Fill;
        want.userdata = this;
        // The timeline is in place before the device's thread can call back.
        timeline_ = std::move(timeline);
        // No changes allowed: SDL converts to whatever the device really takes, so the
        // oscillator always renders 48 kHz mono floats in blocks of the size asked for.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) {
            timeline_.reset();
            return false;
        }
        runningSince_ = backend::MonotonicMicros();
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void CloseDevice() {
        Wake();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        timeline_.reset();
        // A removal of the closed device still waiting in the event queue would otherwise
        // be taken for one of the next device, which SDL gives the same number.
        SDL_FlushEvent(SDL_AUDIODEVICEREMOVED);
    }

    void Close() {
        if (device_ == 0) return;
        CloseDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    audiobuffer::BufferSize& size_;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<synth::SpeakerTimeline> timeline_;
    // The device's lock is held while resting: its thread waits on it instead of rendering.
    bool resting_ = false;
    std::atomic<int64_t> lastFill_{0};
    int64_t runningSince_ = 0;
};

}  // namespace

std::unique_ptr<AudioStream> OpenSdlStream(audiobuffer::BufferSize& size, std::string& why) {
    return Opened(std::make_unique<SdlStream>(size), why);
}

}  // namespace sdl
