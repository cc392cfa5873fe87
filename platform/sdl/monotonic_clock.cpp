/*
 * Keeps two readings that RestartClock takes together: the steady-clock base that MonotonicMicros
 * counts from, and the local time of day, which stays fixed until the next restart.
 */
#include "platform/sdl/monotonic_clock.h"

#include <chrono>
#include <ctime>

#include "platform/machine/backend.h"

namespace sdl {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point base = Clock::now();
int64_t startTimeOfDay = 0;

int64_t LocalMicrosSinceMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000;
    // 01:02:03 is 3723 seconds, or 3,723,000,000 microseconds: past 32 bits signed, hence the
    // int64_t factor.
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * int64_t{1'000'000} + micros;
}

}  // namespace

void RestartClock() {
    base = Clock::now();
    startTimeOfDay = LocalMicrosSinceMidnight();
}

}  // namespace sdl

namespace backend {

int64_t MonotonicMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(sdl::Clock::now() - sdl::base).count();
}

int64_t StartTimeOfDayMicros() { return sdl::startTimeOfDay; }

}  // namespace backend
