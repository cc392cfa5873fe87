#include "platform/machine/backend.h"
#include "platform/machine/service_state.h"
#include "platform/services.h"

namespace services {

namespace {
constexpr int64_t MicrosPerCentisecond = 10'000;
constexpr int64_t MicrosPerDay = 86'400'000'000;
// Readings of one hundredth that come back at once. One step of the program reads the
// clock a few times (a record takes two readings; a wait of 0 and the wait after it take
// three), and none of those may be held up; a busy wait reads it in a tight loop and rests
// from the next reading on.
constexpr int FreeReadings = 4;
int64_t monotonicAtStart = 0;
// Hundredths since the midnight before the start, counted on past later midnights, so a
// wait's end compares the same way across one.
int64_t lastCentis = -1;
int sameReadings = 0;
int64_t waitEndCentis = -1;  // where the busy wait under way ends, or -1
}  // namespace

void ResetClock() {
    monotonicAtStart = backend::MonotonicMicros();
    lastCentis = -1;
    sameReadings = 0;
    waitEndCentis = -1;
}

// The time of day read at start, carried on by the monotonic clock: it never jumps
// back except at midnight.
void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    backend::ReadEventsAndPresent();
    const int64_t micros = backend::StartTimeOfDayMicros() + backend::MonotonicMicros() - monotonicAtStart;
    const int64_t centis = micros / MicrosPerCentisecond;
    const int64_t ofDay = micros % MicrosPerDay / MicrosPerCentisecond;
    hundredths = static_cast<uint16_t>(ofDay % 100);
    second = static_cast<uint16_t>(ofDay / 100 % 60);
    minute = static_cast<uint16_t>(ofDay / 6000 % 60);
    hour = static_cast<uint16_t>(ofDay / 360'000);
    sameReadings = centis == lastCentis ? sameReadings + 1 : 1;
    lastCentis = centis;
    if (centis >= waitEndCentis) waitEndCentis = -1;
    // A busy wait on the clock reads it in a tight loop; once it has had its free readings
    // of a hundredth, a reading rests instead of burning a core: until the wait's end when
    // the wait said how long it lasts, else until the next hundredth.
    if (sameReadings <= FreeReadings) return;
    const int64_t until = waitEndCentis >= 0 ? waitEndCentis : centis + 1;
    backend::IdleWait(until * MicrosPerCentisecond - micros);
}

void ClockWaitFor(int32_t hundredths) {
    waitEndCentis = hundredths > 0 && lastCentis >= 0 ? lastCentis + hundredths : -1;
}

}  // namespace services
