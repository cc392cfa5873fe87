// What every backend follows alike, and the companions with them: the rate the speaker
// is sounded at, how short a click the mouse still reports, and where the 640x480
// screen sits in the area it is shown in. The page reads these through the exports of
// its program (platform/web/page_rules.cpp).
#pragma once

#include <cstdint>

namespace backend_rules {

// Samples per second of the speaker's sound, live and exported alike.
constexpr int SampleRate = 48000;

// A press that came and went between two mouse polls counts at the next poll if that poll
// follows this soon, as the main loop's polls do. One that a busy program (text entry, a
// playback, a flash) did not poll for leaves no trace, as on a polled mouse driver.
constexpr int64_t QuickClickMicros = 50'000;

// The silence the recorder's playback keeps before each slot, in hundredths
// (tune/transport.h names it PlayGapCentis). A tone that comes sooner than this after a
// key or a click answers it and sounds at once (prompt); the answer time is 5 ms shorter
// than the gap, so the first slot after Alt+P is timed like the rest.
constexpr int32_t PlaybackGapCentis = 3;
constexpr int64_t AnswerMicros = PlaybackGapCentis * 10'000 - 5'000;

struct ScreenPlace {
    int x, y, w, h;
};

// Largest whole factor at which the screen fits an area; 0 when not even 1x fits.
int WholeFactor(int areaW, int areaH);

// Largest whole factor at which the screen fits an area; at least 1.
int WholeScale(int areaW, int areaH);

// The screen letterboxed and centred in an output: a whole scale when at least 1x fits
// (crisp pixels), otherwise shrunk with its aspect kept.
ScreenPlace FitScreen(int outputW, int outputH);

// A whole factor is used on the page where it fills this share of the largest 4:3 area,
// in percent, so that the screen stays crisp; otherwise the area itself is filled.
constexpr int WholeFactorSharePercent = 85;

// The screen on the page, in device pixels. When `sharp`, the frame is drawn in blocks of
// `factor` and smoothed down to the place's size; otherwise `factor` is the place's own
// whole scale.
struct PagePlace {
    ScreenPlace screen;
    int factor;
    bool sharp;
};

// The page's canvas in its room (the stage, in whole device pixels): the largest 4:3 area
// whose width is a multiple of 4, filled at a whole factor where that covers
// WholeFactorSharePercent of it, otherwise filled whole with sharp scaling; centred, and
// overhanging a room too small for even the least area.
PagePlace FitPage(int roomW, int roomH);

}  // namespace backend_rules
