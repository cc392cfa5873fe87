// The recorder's playback as an RTTTL ringtone: each tone at its nearest note (A4 =
// 440 Hz), each slot's time (its tone or rest and the break before the next) fitted to
// RTTTL's note values at the tempo that keeps the onsets closest to the tune's. A value
// is chosen to bring the next onset nearest its place, so the errors do not add up. A
// tone held for no time gets no note, the silence after the last tone pauses to the
// tune's end, and every tone is long enough to come back from tonquill-import.
#pragma once

#include <optional>
#include <string>

#include "tools/import/schedule.h"

namespace exporter {

// Tempos tried when none is asked for, in quarter notes a minute.
constexpr int RtttlLeastBeats = 25;
constexpr int RtttlMostBeats = 900;

struct RtttlTune {
    std::string text;  // "name:d=8,o=5,b=140:c,e,g,...", with a new line; empty with no tone
    int beats = 0;
    double worstTimingMillis = 0;  // the largest distance of an onset from its place
    double worstCents = 0;         // the largest distance of a tone from its note
};

// `name` is shown in the ringtone (letters and digits, 10 at most); `beats` fixes the tempo.
RtttlTune EncodeRtttl(const Schedule& schedule, const std::string& name, std::optional<int> beats);

}  // namespace exporter
