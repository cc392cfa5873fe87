#include "tune/clock.h"

#include "platform/services.h"

int32_t NowCentis() {
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    services::GetTimeOfDay(hour, minute, second, hundredths);
    return hour * 360000 + minute * 6000 + second * 100 + hundredths;
}

// The clock falls back to 0 at midnight; a reading below the earlier one means a
// midnight passed in between.
int32_t CentisSince(int32_t earlier, int32_t later) {
    int32_t gap = later - earlier;
    return gap < 0 ? gap + CentisPerDay : gap;
}

void WaitCentis(int32_t count) {
    const int32_t start = NowCentis();
    services::ClockWaitFor(count);
    while (CentisSince(start, NowCentis()) < count) {
    }
}
