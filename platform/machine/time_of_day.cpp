#include "platform/machine/backend.h"
#include "platform/machine/service_state.h"
#include "platform/services.h"

namespace services {

namespace {
constexpr int64_t MicrosPerDay = 86'400'000'000;
// Readings of one hundredth that come back at once. One step of the program reads the
// clock a few times (a record takes two readings; a wait of 0 and the wait after it take
// three), and none of those may be held up; a busy wait reads it in a tight loop and rests
// from the next reading on.
constexpr int FreeReadings = 4;
int64_t monotonicAtStart = 0;
int64_t lastCentis = -1;
int sameReadings = 0;
}  // namespace

void ResetClock() {
    monotonicAtStart = backend::MonotonicMicros();
    lastCentis = -1;
    sameReadings = 0;
}

// The time of day read at start, carried on by the monotonic clock: it never jumps
// back except at midnight.
void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    backend::ReadEventsAndPresent();
    int64_t micros = (backend::StartTimeOfDayMicros() + backend::MonotonicMicros() - monotonicAtStart) % MicrosPerDay;
    int64_t centis = micros / 10'000;
    hundredths = static_cast<uint16_t>(centis % 100);
    second = static_cast<uint16_t>(centis / 100 % 60);
    minute = static_cast<uint16_t>(centis / 6000 % 60);
    hour = static_cast<uint16_t>(centis / 360'000);
    // A busy wait on the clock reads it in a tight loop; once it has had its free readings
    // of a hundredth, a reading rests until the next one is due instead of burning a core.
    sameReadings = centis == lastCentis ? sameReadings + 1 : 1;
    lastCentis = centis;
    if (sameReadings > FreeReadings) backend::IdleWait(10'000 - micros % 10'000);
}

}  // namespace services
