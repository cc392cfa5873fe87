// The recorder's playback of a tune, in hundredths of a second: for each slot 0 to
// NoteCount a short silence, then the slot's tone (or rest) held for its own Delay;
// one more short silence ends it.
#pragma once

#include <cstdint>
#include <vector>

#include "tune/transport.h"
#include "tunefile/tune_format.h"

namespace exporter {

struct ScheduledTone {
    int slot;
    int64_t startCentis;  // from the start of playback
    int64_t centis;       // the slot's Delay; 0 sounds only the speaker's tick
    uint16_t hz;          // 0: a rest
};

struct Schedule {
    std::vector<ScheduledTone> tones;  // slots 0..NoteCount, in order
    int64_t totalCentis = 0;           // 0 when there is nothing to play
};

// Empty when the count is 0 or less: the recorder then plays nothing.
Schedule PlaybackSchedule(const TuneImage& tune);

}  // namespace exporter
