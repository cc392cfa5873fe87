// The note values and defaults of RTTTL ringtones ("name:d=4,o=6,b=63:c,8e.,p,a#5").
#pragma once

namespace importer {

constexpr int RtttlDurations[] = {1, 2, 4, 8, 16, 32};  // whole note, half, ... 1/32
constexpr int RtttlDefaultDuration = 4;
constexpr int RtttlDefaultOctave = 6;
constexpr int RtttlDefaultBeats = 63;  // quarter notes a minute
constexpr int RtttlLowestOctave = 0;   // scientific pitch: A4 = 440 Hz
constexpr int RtttlHighestOctave = 9;

// Seconds of a note of 1/duration, dotted (half as long again) or not, at `beats` a minute.
inline double RtttlSeconds(int duration, bool dotted, double beats) {
    return 240.0 / (beats * duration) * (dotted ? 1.5 : 1.0);
}

}  // namespace importer
