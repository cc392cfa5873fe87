// The time base of the whole program: the time of day in hundredths of a second and
// the busy wait on it.
#pragma once

#include <cstdint>

int32_t NowCentis();
void WaitCentis(int32_t count);

// Hundredths from `earlier` to `later`, two NowCentis readings, taking a midnight
// between them into account.
int32_t CentisSince(int32_t earlier, int32_t later);

constexpr int32_t CentisPerDay = 8'640'000;
