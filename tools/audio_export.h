// The recorder's playback as sound: its speaker log rendered by the speaker's own
// synthesiser, written through libsndfile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/recorder_run.h"

namespace exporter {

enum class AudioFormat { Wav, Flac };

// A WAV file counts its bytes in 32 bits, so 16-bit mono holds at most this many frames
// (12 h 25 min); FLAC has no such bound.
constexpr int64_t MaxWavFrames = (int64_t{0xFFFFFFFF} - 1024) / 2;
extern const char* const TooLongForWav;

// Frames from the start of the log to its end.
int64_t PlaybackFrames(const PlaybackLog& log);

// Renders the log with synth::SquareWave, mono, one block after another into `sink`: each
// speaker call takes effect at the sample of its time, from start to end (a slot of
// Delay 0, on and off at one sample, sounds the synthesiser's tick, as live). Stops early
// when the sink returns false.
void RenderPlayback(const PlaybackLog& log, const std::function<bool(const float*, int)>& sink);

// The rendered log as 16-bit mono WAV or FLAC; an empty log gives a file of no frames.
// `written`, when given, hears how far the writing has come (0 to 1) as it goes.
bool WriteAudio(const std::string& name, AudioFormat format, const PlaybackLog& log, std::string& problem,
                const std::function<void(double)>& written = {});

}  // namespace exporter
