#include "tools/audio_export.h"

#include <fcntl.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/backend_rules.h"
#include "platform/sound/square_wave.h"
#include "tools/output_file.h"

namespace exporter {

namespace {

constexpr int BlockFrames = 4096;
constexpr std::size_t WriteFrames = 1 << 16;

// A sample in [-1, 1], as the synthesiser gives them, as a 16-bit word rounded to
// nearest: by truncation above zero, so that there is no branch.
short Word(float sample) { return static_cast<short>(static_cast<int>(sample * 32767.0f + 32768.5f) - 32768); }

// Whole groups of 16 first: the compiler turns a loop of fixed length into vector code.
void ToWords(const float* samples, short* words, std::size_t n) {
    constexpr std::size_t Group = 16;
    std::size_t i = 0;
    for (; i + Group <= n; i += Group)
        for (std::size_t k = 0; k < Group; ++k) words[i + k] = Word(samples[i + k]);
    for (; i < n; ++i) words[i] = Word(samples[i]);
}

int64_t FrameAt(const PlaybackLog& log, int64_t micros) {
    return ((micros - log.startMicros) * backend_rules::SampleRate + 500'000) / 1'000'000;
}

}  // namespace

const char* const TooLongForWav = "the tune plays too long for a WAV file; write a .flac file instead";

int64_t PlaybackFrames(const PlaybackLog& log) { return FrameAt(log, log.endMicros); }

void RenderPlayback(const PlaybackLog& log, const std::function<bool(const float*, int)>& sink) {
    synth::SquareWave wave(backend_rules::SampleRate);
    std::vector<float> block(BlockFrames);
    const int64_t total = PlaybackFrames(log);
    int64_t done = 0;
    // The last call (the speaker off after the last slot) lasts to the end.
    for (std::size_t i = 0; i < log.events.size(); ++i) {
        const headless::SpeakerEvent& event = log.events[i];
        if (event.hz == 0)
            wave.Silence();
        else
            wave.SetDivisor(event.divisor);
        const int64_t until = i + 1 < log.events.size() ? FrameAt(log, log.events[i + 1].micros) : total;
        while (done < until) {
            const int frames = static_cast<int>(std::min<int64_t>(BlockFrames, until - done));
            wave.Render(block.data(), frames);
            if (!sink(block.data(), frames)) return;
            done += frames;
        }
    }
}

bool WriteAudio(const std::string& name, AudioFormat format, const PlaybackLog& log, std::string& problem,
                const std::function<void(double)>& written) {
    if (format == AudioFormat::Wav && PlaybackFrames(log) > MaxWavFrames) {
        problem = TooLongForWav;
        return false;
    }
    PendingFile file;
    if (!file.Open(name, problem)) return false;

    SF_INFO info{};
    info.samplerate = backend_rules::SampleRate;
    info.channels = 1;
    info.format = (format == AudioFormat::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    // Opening writes the header: a full disk can refuse it already.
    errno = 0;
    SNDFILE* sound = sf_open_fd(file.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (sound == nullptr) {
        problem = errno != 0 ? WhyNotWritable(name, errno) : std::string(sf_strerror(nullptr));
        return false;
    }
    // Samples go to libsndfile as 16-bit words in large blocks: it then hands them to
    // the file as they are, with one system call per block instead of one per 8 KiB.
    std::vector<short> pcm(WriteFrames);
    const int64_t total = PlaybackFrames(log);
    int64_t done = 0;
    std::size_t filled = 0;
    bool ok = true;
    int error = 0;
    const auto flush = [&] {
        const sf_count_t frames = static_cast<sf_count_t>(filled);
        filled = 0;
        if (!ok || frames == 0) return;
        errno = 0;
        ok = sf_writef_short(sound, pcm.data(), frames) == frames;
        error = errno;
        done += frames;
        if (written) written(static_cast<double>(done) / static_cast<double>(total));
        // The disk starts on what is written while the rest renders, so that the flush
        // before the file takes its place has little left to wait for.
        static_cast<void>(sync_file_range(file.Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE));
    };
    RenderPlayback(log, [&](const float* samples, int frames) {
        while (frames > 0 && ok) {
            const std::size_t n = std::min(pcm.size() - filled, static_cast<std::size_t>(frames));
            ToWords(samples, pcm.data() + filled, n);
            filled += n;
            samples += n;
            frames -= static_cast<int>(n);
            if (filled == pcm.size()) flush();
        }
        return ok;
    });
    flush();
    // Closing writes the header's final sizes.
    errno = 0;
    if (sf_close(sound) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        problem = WhyNotWritable(name, error);
        return false;
    }
    return file.Commit(problem);
}

}  // namespace exporter
