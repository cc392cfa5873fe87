// The recorder itself, run whole on the headless machine with a tune file as its
// argument: its playback as a speaker log, and its main screen as a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tunefile/tune_format.h"

namespace exporter {

// The speaker calls of one playback, from its first (the speaker off before slot 0) up
// to the end of the silence after the last slot, at endMicros.
struct PlaybackLog {
    std::vector<headless::SpeakerEvent> events;
    int64_t startMicros = 0;
    int64_t endMicros = 0;
};

// Both runs hand `path` to the recorder as its argument; `tune` is what ReadTune made of
// the same file, and a run in which the recorder loaded anything else fails. On failure
// `problem` says what went wrong.

// Starts the recorder, plays the tune with Alt+P and quits with Escape once it is over.
// The tune must have something to play (a count of 1 or more). `played`, when given,
// hears how far the playback has come (0 to 1) as it goes.
bool CapturePlayback(const std::string& path, const TuneImage& tune, PlaybackLog& log, std::string& problem,
                     const std::function<void(double)>& played = {});

// Starts the recorder and gives its screen once start-up is over, as a PNG file's bytes.
bool CaptureScreen(const std::string& path, const TuneImage& tune, std::vector<uint8_t>& png, std::string& problem);

// The longest argument the recorder takes whole.
std::size_t MaxRecorderArgument();

}  // namespace exporter
