#include "platform/backend.h"
#include "platform/service_state.h"
#include "platform/services.h"

namespace services {

namespace {
constexpr int64_t MicrosPerDay = 86'400'000'000;
int64_t monotonicAtStart = 0;
int64_t lastCentis = -1;
}  // namespace

void ResetClock() {
    monotonicAtStart = backend::MonotonicMicros();
    lastCentis = -1;
}

// The time of day read at start, carried on by the monotonic clock: it never jumps
// back except at midnight.
void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    backend::Pump();
    int64_t micros = (backend::StartTimeOfDayMicros() + backend::MonotonicMicros() - monotonicAtStart) % MicrosPerDay;
    int64_t centis = micros / 10'000;
    hundredths = static_cast<uint16_t>(centis % 100);
    second = static_cast<uint16_t>(centis / 100 % 60);
    minute = static_cast<uint16_t>(centis / 6000 % 60);
    hour = static_cast<uint16_t>(centis / 360'000);
    // A busy wait on the clock reads it in a tight loop; a reading that brings no new
    // hundredth rests until the next one is due instead of burning a core.
    if (centis == lastCentis) backend::IdleWait(10'000 - micros % 10'000);
    lastCentis = centis;
}

}  // namespace services
