/*
 * Lays slots 0 to NoteCount end to end, each after a gap of PlayGapCentis, so a count of 1 gives
 * two tones and three gaps.
 */
#include "tools/import/schedule.h"

namespace exporter {

Schedule PlaybackSchedule(const TuneImage& tune) {
    Schedule schedule;
    if (tune.NoteCount <= 0) return schedule;
    int64_t at = 0;
    for (int slot = 0; slot <= tune.NoteCount; ++slot) {
        at += PlayGapCentis;
        const NoteEvent& event = tune.Notes[slot];
        schedule.tones.push_back({slot, at, event.Delay, event.Frequency});
        at += event.Delay;
    }
    schedule.totalCentis = at + PlayGapCentis;
    return schedule;
}

}  // namespace exporter
