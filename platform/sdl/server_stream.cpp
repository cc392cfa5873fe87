// The sound card through the sound server's own asynchronous API (libpulse, which
// PipeWire serves too): a stream that asks for the smallest buffer the server keeps up
// with, by its target length and minimum request, and is written on the server's
// requests, each from the timeline at that moment. SDL's audio keeps a buffer of its own
// on top of the server's; this keeps only the server's.
#include "platform/sdl/audio_stream.h"

#if defined(TONQUILL_PULSE)

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/backend_rules.h"
#include "platform/input/quote_name.h"
#include "platform/machine/backend.h"

namespace sdl {

namespace {

constexpr uint32_t FrameBytes = sizeof(float);
// A stream that fell behind asks for this much more target length each time, up to the
// longest; a longer target costs latency only.
constexpr uint32_t GrowthFrames = 256;
constexpr uint32_t LongestTargetFrames = 2048;

std::string ServerSays(int error) {
    return "the sound server says \"" + shellquote::QuoteName(pa_strerror(error)) + "\"";
}

// Runs `operation`'s request and lets it go; its answer is not waited for.
void Send(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

class ServerStream final : public AudioStream {
public:
    explicit ServerStream(audiobuffer::BufferSize& size) : size_(size), timeline_(backend_rules::SampleRate) {}

    ~ServerStream() override {
        if (loop_ == nullptr) return;
        pa_threaded_mainloop_lock(loop_);
        if (stream_ != nullptr) {
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    // Connects to the server (never starting one) and opens the stream; false with what
    // the server said.
    bool Open(std::string& why) {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr) return false;
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tonquill");
        if (context_ == nullptr) return false;
        pa_context_set_state_callback(context_, ContextChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_) < 0) {
            why = ServerSays(pa_context_errno(context_));
            return false;
        }
        pa_threaded_mainloop_lock(loop_);
        const bool open = AwaitContext() && ConnectStream() && AwaitStream();
        if (!open) why = ServerSays(pa_context_errno(context_));
        pa_threaded_mainloop_unlock(loop_);
        runningSince_ = backend::MonotonicMicros();
        return open;
    }

    synth::SpeakerTimeline& Timeline() override { return timeline_; }

    // Corked, the server asks for no more once its buffer is full.
    void Rest() override {
        pa_threaded_mainloop_lock(loop_);
        Send(pa_stream_cork(stream_, 1, nullptr, nullptr));
        pa_threaded_mainloop_unlock(loop_);
    }

    // What was written before the rest is dropped, so that the stream starts afresh from
    // the next block rendered, as a device that drained does. The timeline hears so under
    // the loop's lock, which the server's requests are rendered under.
    void Wake() override {
        runningSince_ = backend::MonotonicMicros();
        pa_threaded_mainloop_lock(loop_);
        timeline_.MarkRested();
        Send(pa_stream_flush(stream_, nullptr, nullptr));
        Send(pa_stream_cork(stream_, 0, nullptr, nullptr));
        pa_threaded_mainloop_unlock(loop_);
    }

    int64_t LastHeardFrom() const override {
        return std::max(lastWrite_.load(std::memory_order_relaxed), runningSince_);
    }

    bool Lost(std::string& why) const override {
        const int error = lostWith_.load(std::memory_order_relaxed);
        if (error != 0) why = ServerSays(error);
        return error != 0;
    }

    bool IsDevice(uint32_t) const override { return false; }

    bool KeepUp() override {
        if (!underflowed_.exchange(false) || size_.byHand) return false;
        const uint32_t target = attributes_.tlength / FrameBytes;
        if (target >= LongestTargetFrames) return false;
        const uint32_t longer = std::min(target + GrowthFrames, LongestTargetFrames);
        std::fprintf(stderr,
                     "tonquill: the sound fell behind with a %u-frame target length; asking the sound server for "
                     "%u from now on\n",
                     target, longer);
        // The loop's thread reads the attributes as it renders.
        pa_threaded_mainloop_lock(loop_);
        SetTarget(longer);
        Send(pa_stream_set_buffer_attr(stream_, &attributes_, nullptr, nullptr));
        pa_threaded_mainloop_unlock(loop_);
        return false;
    }

private:
    // Longer than the server ever keeps queued before a block, and than any request.
    int PeriodFrames() const { return static_cast<int>((attributes_.tlength + 2 * attributes_.minreq) / FrameBytes); }

    // The target length starts at the buffer size chosen (TONQUILL_AUDIO_FRAMES, or the
    // default), the server is asked to request a quarter of that size at a time, and
    // playback starts once all but one request is written.
    void SetTarget(uint32_t frames) {
        attributes_.maxlength = static_cast<uint32_t>(-1);
        attributes_.tlength = frames * FrameBytes;
        attributes_.minreq = static_cast<uint32_t>(size_.frames / 4) * FrameBytes;
        attributes_.prebuf = attributes_.tlength - attributes_.minreq;
        attributes_.fragsize = static_cast<uint32_t>(-1);
    }

    static void ContextChanged(pa_context* context, void* userdata) {
        auto* self = static_cast<ServerStream*>(userdata);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            self->lostWith_.store(std::max(1, pa_context_errno(context)), std::memory_order_relaxed);
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void StreamChanged(pa_stream* stream, void* userdata) {
        auto* self = static_cast<ServerStream*>(userdata);
        if (pa_stream_get_state(stream) == PA_STREAM_FAILED)
            self->lostWith_.store(std::max(1, pa_context_errno(self->context_)), std::memory_order_relaxed);
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void Underflowed(pa_stream*, void* userdata) {
        static_cast<ServerStream*>(userdata)->underflowed_.store(true);
    }

    // The server asks for `bytes`: they are rendered at this moment and written.
    static void Requested(pa_stream* stream, size_t bytes, void* userdata) {
        auto* self = static_cast<ServerStream*>(userdata);
        const int64_t now = backend::MonotonicMicros();
        self->lastWrite_.store(now, std::memory_order_relaxed);
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
        const int frames = static_cast<int>(size / FrameBytes);
        // The server's own clock says when the first of these frames is heard: once all
        // that is queued before it has played. Each block is then placed by that moment,
        // and a change the program timed sounds one period after its moment.
        pa_usec_t latency = 0;
        int negative = 0;
        const bool known = pa_stream_get_latency(stream, &latency, &negative) == 0 && negative == 0;
        const int64_t heardAt = now + (known ? static_cast<int64_t>(latency) : 0);
        self->timeline_.Render(static_cast<float*>(data), frames, heardAt, self->PeriodFrames());
        pa_stream_write(stream, data, static_cast<size_t>(frames) * FrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    }

    // Waits on the loop's signals until `ready()`, or until `good()` no longer holds.
    template <typename Ready, typename Good>
    bool Await(Ready ready, Good good) {
        while (!ready()) {
            if (!good()) return false;
            pa_threaded_mainloop_wait(loop_);
        }
        return true;
    }

    bool AwaitContext() {
        return Await([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; },
                     [this] { return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); });
    }

    bool ConnectStream() {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(backend_rules::SampleRate), 1};
        stream_ = pa_stream_new(context_, "speaker", &spec, nullptr);
        if (stream_ == nullptr) return false;
        pa_stream_set_state_callback(stream_, StreamChanged, this);
        pa_stream_set_write_callback(stream_, Requested, this);
        pa_stream_set_underflow_callback(stream_, Underflowed, this);
        SetTarget(static_cast<uint32_t>(size_.frames));
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                          PA_STREAM_INTERPOLATE_TIMING);
        return pa_stream_connect_playback(stream_, nullptr, &attributes_, flags, nullptr, nullptr) == 0;
    }

    bool AwaitStream() {
        return Await([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; },
                     [this] { return PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); });
    }

    audiobuffer::BufferSize& size_;
    synth::SpeakerTimeline timeline_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_buffer_attr attributes_{};
    std::atomic<int64_t> lastWrite_{0};
    int64_t runningSince_ = 0;
    std::atomic<int> lostWith_{0};
    std::atomic<bool> underflowed_{false};
};

}  // namespace

std::unique_ptr<AudioStream> OpenServerStream(audiobuffer::BufferSize& size, std::string& why) {
    return Opened(std::make_unique<ServerStream>(size), why);
}

}  // namespace sdl

#else

namespace sdl {

std::unique_ptr<AudioStream> OpenServerStream(audiobuffer::BufferSize&, std::string&) { return nullptr; }

}  // namespace sdl

#endif
