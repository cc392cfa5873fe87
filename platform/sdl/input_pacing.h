// How long the backend rests when a poll found nothing new. Pure arithmetic over the
// clock, so a whole loop of polls can be run on a virtual clock.
#pragma once

#include <cstdint>

namespace sdl {

struct InputPause {
    int64_t now;
    int64_t lastPresent;  // when the last frame was presented
    int64_t frameMicros;  // one display refresh
    bool drawing;         // the loop drew since its last rest
    bool presenting;      // a changed frame waits to be shown
    int64_t speakerDue;   // when the speaker next needs this thread (its rest, or a retry), or -1
};

// Microseconds to wait for the next event, or -1 to wait for an event alone. A loop with
// nothing to show waits for an event (or the speaker's due moment); one that shows something
// (a changed frame, or a loop that draws on every pass, such as a blink) waits for the
// next display refresh, since whatever it draws before then shows only as its last state.
int64_t InputPauseMicros(const InputPause& p);

// Microseconds a clock reading rests that would rest `maxMicros`: less when a changed
// frame falls due for presenting first, or the speaker's due moment.
int64_t ClockRestMicros(const InputPause& p, int64_t maxMicros);

// A wait in the whole milliseconds SDL takes, never ending before `micros` have passed;
// -1 stays -1 (no time-out).
int WaitMillis(int64_t micros);

}  // namespace sdl
