#include "platform/sdl/audio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/machine/backend.h"
#include "platform/sdl/audio_stream.h"
#include "platform/sound/audio_buffer_size.h"
#include "platform/sound/speaker_timeline.h"

namespace sdl {

namespace {

// A device that is gone (the sound server restarted, or there is none) is tried for again
// this often, from the program's own waits: no thread of its own, no busy loop.
constexpr int64_t RetryMicros = 1'000'000;
// A running stream whose callbacks stop this long has lost its device, whether or not
// the device says so.
constexpr int64_t StalledMicros = 500'000;

std::unique_ptr<AudioStream> stream;
audiobuffer::BufferSize bufferSize;
bool settingsRead = false;
// TONQUILL_AUDIO=sdl: SDL's audio device only, never the sound server's own API.
bool sdlOnly = false;
// The speaker's state, kept also while no stream is open, so a tone started before a
// stream opens sounds once it does.
uint16_t divisor = 0;
int64_t silentSince = 0;
int64_t inputAt = -synth::SpeakerTimeline::AnswerMicros;
bool resting = false;
// While the sound is lost: when to try for it again; -1 otherwise.
int64_t retryAt = -1;
// While SDL's device stands in for a sound server that did not answer: when to look for
// one again; -1 otherwise.
int64_t serverTryAt = -1;

void ReadSettings() {
    if (settingsRead) return;
    settingsRead = true;
    std::string problem;
    bufferSize = audiobuffer::ChooseBufferSize(std::getenv("TONQUILL_AUDIO_FRAMES"), problem);
    if (!problem.empty()) std::fprintf(stderr, "tonquill: %s\n", problem.c_str());
    const char* output = std::getenv("TONQUILL_AUDIO");
    sdlOnly = output != nullptr && std::strcmp(output, "sdl") == 0;
    if (output != nullptr && *output != '\0' && !sdlOnly && std::strcmp(output, "pulse") != 0)
        std::fprintf(stderr, "tonquill: TONQUILL_AUDIO=%s is not pulse or sdl; using pulse where a server answers\n",
                     output);
}

void Wake() {
    if (!resting) return;
    resting = false;
    stream->Wake();
}

// A stream closes whether it rests or not.
void DropStream() {
    stream.reset();
    resting = false;
}

// The sound server's own API where a server answers, SDL's audio device otherwise.
bool TryToOpen(std::string& why) {
    std::string serverWhy;
    if (!sdlOnly) stream = OpenServerStream(bufferSize, serverWhy);
    serverTryAt = -1;
    if (!stream) {
        stream = OpenSdlStream(bufferSize, why);
        if (stream && !sdlOnly) serverTryAt = backend::MonotonicMicros() + RetryMicros;
    }
    if (!stream) {
        if (!serverWhy.empty()) why = serverWhy + "; " + why;
        return false;
    }
    resting = false;
    silentSince = backend::MonotonicMicros();
    if (divisor != 0) stream->Timeline().PostTone(silentSince, divisor);
    return true;
}

// One line for each time the sound goes; the tries after it are silent.
void DoWithoutDevice(const char* what, const std::string& why) {
    const std::string reason = why.empty() ? "" : " (" + why + ")";
    std::fprintf(stderr, "tonquill: %s%s; trying for it again every second\n", what, reason.c_str());
    retryAt = backend::MonotonicMicros() + RetryMicros;
}

void LoseDevice(const char* what, const std::string& why) {
    DropStream();
    DoWithoutDevice(what, why);
}

}  // namespace

void OpenSpeaker() {
    if (stream || retryAt >= 0) return;
    ReadSettings();
    std::string why;
    if (!TryToOpen(why)) DoWithoutDevice("no sound device opened", why);
}

void SpeakerDeviceRemoved(uint32_t id) {
    if (stream && stream->IsDevice(id)) LoseDevice("the sound device was lost", "");
}

void CloseSpeaker() {
    retryAt = -1;
    serverTryAt = -1;
    if (!stream) return;
    DropStream();
    divisor = 0;
}

void SpeakerDivisor(uint16_t tone) {
    divisor = tone;
    if (!stream) return;
    const int64_t now = backend::MonotonicMicros();
    stream->Timeline().PostTone(now, tone, now - inputAt < synth::SpeakerTimeline::AnswerMicros);
    Wake();
}

// Silence when already silent changes nothing, so a break runs from its first off.
void SpeakerSilence() {
    if (divisor == 0) return;
    divisor = 0;
    // A stream opened anew starts silent.
    if (!stream || stream->KeepUp()) return;
    silentSince = backend::MonotonicMicros();
    stream->Timeline().PostSilence(silentSince);
    Wake();
}

void SpeakerHeardInput(int64_t now) { inputAt = now; }

int64_t SpeakerDue() {
    if (retryAt >= 0) return retryAt;
    if (!stream) return -1;
    int64_t due = serverTryAt;
    // A sounding stream is watched for callbacks that stop; a silent one rests.
    if (!resting) {
        const int64_t own =
            divisor != 0 ? stream->LastHeardFrom() + StalledMicros : silentSince + synth::SpeakerTimeline::QuietMicros;
        due = due >= 0 ? std::min(due, own) : own;
    }
    return due;
}

void TendSpeaker(int64_t now) {
    if (retryAt >= 0) {
        std::string why;
        if (now >= retryAt) retryAt = TryToOpen(why) ? -1 : now + RetryMicros;
        return;
    }
    if (!stream) return;
    std::string why;
    if (stream->Lost(why)) {
        LoseDevice("the sound device was lost", why);
        return;
    }
    if (!resting && now - stream->LastHeardFrom() >= StalledMicros) {
        LoseDevice("the sound device stopped asking for sound", "");
        return;
    }
    // A stream opened anew runs until the speaker rests again.
    if (divisor == 0 && stream->KeepUp()) resting = false;
    // A sound server that starts later takes over from SDL's device; a tone sounding
    // goes on through it.
    if (serverTryAt >= 0 && now >= serverTryAt) {
        std::string serverWhy;
        if (std::unique_ptr<AudioStream> server = OpenServerStream(bufferSize, serverWhy)) {
            DropStream();
            stream = std::move(server);
            serverTryAt = -1;
            silentSince = now;
            if (divisor != 0) stream->Timeline().PostTone(now, divisor);
            return;
        }
        serverTryAt = now + RetryMicros;
    }
    if (resting || divisor != 0 || now < silentSince + synth::SpeakerTimeline::QuietMicros) return;
    stream->Rest();
    resting = true;
}

}  // namespace sdl
