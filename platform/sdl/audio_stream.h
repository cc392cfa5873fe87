// One open stream to the sound card that renders the speaker's timeline: SDL's audio
// device, or a stream of the sound server's own (PulseAudio, or PipeWire speaking its
// protocol). The speaker (platform/sdl/audio.cpp) keeps what the stream plays and
// decides when it rests; the stream knows its device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/audio_buffer_size.h"
#include "platform/sound/speaker_timeline.h"

namespace sdl {

class AudioStream {
public:
    virtual ~AudioStream() = default;

    // The timeline the stream renders; the program's thread posts the speaker's changes.
    virtual synth::SpeakerTimeline& Timeline() = 0;
    // Stops asking for frames, so that an idle program wakes nobody; the device drains.
    virtual void Rest() = 0;
    // Asks for frames again after a rest.
    virtual void Wake() = 0;
    // When the stream last asked for frames or was last started (monotonic micros).
    virtual int64_t LastHeardFrom() const = 0;
    // Whether the sound server has dropped the stream; `why` then says what it said.
    virtual bool Lost(std::string& why) const = 0;
    // Whether SDL's device `id`, which SDL says went away, is this stream's.
    virtual bool IsDevice(uint32_t id) const = 0;
    // While the speaker is silent: a stream that fell behind takes a longer buffer, saying
    // so in one line. True when the stream was opened anew (and so starts silent).
    virtual bool KeepUp() = 0;
};

// `stream` once it opens; null, with who said why in `why`, when it does not.
template <typename Stream>
std::unique_ptr<AudioStream> Opened(std::unique_ptr<Stream> stream, std::string& why) {
    if (!stream->Open(why)) return nullptr;
    return stream;
}

// The stream on SDL's audio device, in blocks of `size`, which it steps up when it falls
// behind; null, with who said why in `why`, when there is none.
std::unique_ptr<AudioStream> OpenSdlStream(audiobuffer::BufferSize& size, std::string& why);

// The stream on the sound server's own API, its target length made from `size`; null,
// with who said why in `why`, when no server answers or where the program was built
// without it.
std::unique_ptr<AudioStream> OpenServerStream(audiobuffer::BufferSize& size, std::string& why);

}  // namespace sdl
