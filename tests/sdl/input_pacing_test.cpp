// How long the SDL backend rests between polls, run on a virtual clock: loops that show
// something wake once per display refresh, loops with nothing to show wait for an event.
#include "platform/sdl/input_pacing.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t Second = 1'000'000;

struct Blinking {
    int64_t wakeUps = 0;
    int64_t presents = 0;
};

// The main loop while recording, for one virtual second: each pass presents a changed frame
// once a refresh allows, polls the mouse (which finds nothing and rests) and then draws the
// record icon in its other phase. The work of a pass up to its rest takes `passMicros`.
Blinking RecordingLoop(int64_t frameMicros, int64_t passMicros) {
    Blinking seen;
    int64_t now = 0, lastPresent = -Second;
    bool changed = true, drawnSinceRest = true;
    while (now < Second) {
        if (changed && now - lastPresent >= frameMicros) {
            lastPresent = now;
            changed = false;
            ++seen.presents;
        }
        now += passMicros;
        const int64_t pause = sdl::InputPauseMicros({now, lastPresent, frameMicros, drawnSinceRest, changed, -1});
        EXPECT_GE(pause, 0) << "a blinking loop waited for an event alone";
        if (pause < 0) break;
        now += 1000 * sdl::WaitMillis(pause);
        ++seen.wakeUps;
        changed = drawnSinceRest = true;  // the icon in its other phase
    }
    return seen;
}

TEST(InputPacing, ABlinkingLoopWakesOncePerRefreshAndShowsEveryRefresh) {
    for (const int64_t hz : {60, 75, 144}) {
        for (const int64_t pass : {10, 300, 2000}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, a pass of " << pass << " us");
            const Blinking seen = RecordingLoop(Second / hz, pass);
            EXPECT_LE(seen.wakeUps, 2 * seen.presents);
            // Whole milliseconds cost a little of every refresh at most.
            EXPECT_GE(seen.presents, hz * 8 / 10);
            EXPECT_LE(seen.presents, hz + 1);
        }
    }
}

TEST(InputPacing, NothingToShowWaitsForAnEventOrTheSpeakersRest) {
    EXPECT_EQ(sdl::InputPauseMicros({5000, 0, 16'666, false, false, -1}), -1);
    EXPECT_EQ(sdl::InputPauseMicros({5000, 0, 16'666, false, false, 2'005'000}), 2'000'000);
    EXPECT_EQ(sdl::InputPauseMicros({5000, 0, 16'666, false, false, 4000}), 0);
}

TEST(InputPacing, AChangedFrameWaitsOnlyForTheNextRefresh) {
    // Just after a present, the whole refresh; long after one, what is left of the
    // current refresh on the grid the presents keep.
    EXPECT_EQ(sdl::InputPauseMicros({1000, 0, 16'000, false, true, -1}), 15'000);
    EXPECT_EQ(sdl::InputPauseMicros({16'000, 0, 16'000, false, true, -1}), 16'000);
    EXPECT_EQ(sdl::InputPauseMicros({100'500, 0, 16'000, true, false, -1}), 11'500);
}

TEST(InputPacing, AClockRestEndsWhenAFrameOrTheSpeakersRestFallsDue) {
    struct Case {
        const char* what;
        sdl::InputPause pause;
        int64_t asked, rest;
    } const cases[] = {
        {"nothing due", {5000, 0, 16'000, false, false, -1}, 30'000, 30'000},
        {"a frame due first", {5000, 0, 16'000, false, true, -1}, 30'000, 11'000},
        {"a frame due later", {5000, 0, 16'000, false, true, -1}, 8000, 8000},
        {"a frame overdue", {50'000, 0, 16'000, false, true, -1}, 30'000, 0},
        {"the speaker's rest first", {5000, 0, 16'000, false, false, 25'000}, 30'000, 20'000},
        {"both, the frame first", {5000, 0, 16'000, false, true, 25'000}, 30'000, 11'000},
    };
    for (const Case& c : cases) EXPECT_EQ(sdl::ClockRestMicros(c.pause, c.asked), c.rest) << c.what;
}

TEST(InputPacing, WaitsInWholeMillisecondsNeverEndEarly) {
    EXPECT_EQ(sdl::WaitMillis(-1), -1);
    for (int64_t micros = 0; micros <= 20'000; micros += 37) {
        const int millis = sdl::WaitMillis(micros);
        EXPECT_GE(1000 * millis, micros) << micros;
        EXPECT_LT(1000 * millis, std::max<int64_t>(micros, 1) + 1000) << micros;
    }
}

}  // namespace
