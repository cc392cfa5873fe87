/*
 * Turns the last present, the refresh length and the speaker's due moment into a wait in
 * microseconds, which WaitMillis rounds up for SDL.
 */
#include "platform/sdl/input_pacing.h"

#include <algorithm>

namespace sdl {

int64_t InputPauseMicros(const InputPause& p) {
    if (!p.drawing && !p.presenting) return p.speakerDue < 0 ? -1 : std::max<int64_t>(0, p.speakerDue - p.now);
    // The refreshes fall on a grid from the last present: the next one still ahead.
    const int64_t since = p.now - p.lastPresent;
    // With 16667 a frame and 40000 since the present, 40000 % 16667 = 6666, so 10001 remain;
    // exactly on the grid it waits a full frame, not 0.
    return since < p.frameMicros ? p.frameMicros - since : p.frameMicros - since % p.frameMicros;
}

int64_t ClockRestMicros(const InputPause& p, int64_t maxMicros) {
    int64_t rest = std::max<int64_t>(maxMicros, 0);
    if (p.presenting) rest = std::min(rest, std::max<int64_t>(p.lastPresent + p.frameMicros - p.now, 0));
    if (p.speakerDue >= 0) rest = std::min(rest, std::max<int64_t>(p.speakerDue - p.now, 0));
    return rest;
}

int WaitMillis(int64_t micros) {
    if (micros < 0) return -1;
    // 1001 gives 2; 0 gives 1, so a loop of polls cannot spin.
    return static_cast<int>(std::max<int64_t>(1, (micros + 999) / 1000));
}

}  // namespace sdl
