// The main screen's places that more than one part of the program draws at or reads:
// the piano's keys, the toolbar's captions, the transport buttons and the fill bar. They
// are the design's own figures; places that one file alone uses stay in that file.
#pragma once

#include <cstdint>

// The piano: fifteen keys side by side, each 25 wide and 100 high, one every 26 pixels.
constexpr int16_t PianoKeys = 15;
constexpr int16_t PianoLeft = 110;
constexpr int16_t KeySpacing = 26;
constexpr int16_t KeyTop = 180;
constexpr int16_t KeyWidth = 25;
constexpr int16_t KeyHeight = 100;
// Left edge of the outline of piano key `key` (1..15).
constexpr int16_t KeyOutlineX(int16_t key) { return static_cast<int16_t>(PianoLeft + KeySpacing * (key - 1)); }

// The file toolbar's captions, on one row, in the small stroked font at size 2.
struct ToolbarCaption {
    int16_t x;
    const char* text;
};
constexpr int16_t ToolbarCaptionY = 48;
constexpr ToolbarCaption NewCaption{26, "NEW"};
constexpr ToolbarCaption OpenCaption{68, "OPEN"};
constexpr ToolbarCaption SaveCaption{113, "SAVE"};
constexpr ToolbarCaption SaveAsCaption{158, "SAVE AS"};
constexpr ToolbarCaption QuitCaption{212, "QUIT"};

// The transport bar's buttons: where each icon and each caption goes.
struct TransportButton {
    int16_t iconX, iconY;
    int16_t captionX, captionY;
    const char* caption;
};
constexpr TransportButton PlayButton{40, 438, 55, 435, "Play"};
constexpr TransportButton StopButton{120, 439, 135, 435, "Stop"};
constexpr TransportButton ClearButton{192, 439, 205, 435, "Clear"};
constexpr TransportButton RecordButton{265, 440, 280, 435, "Recording"};

// The "Recording Status" fill bar: a grey panel in a sunken bevel one pixel around it;
// the blue extent and the progress lines fill its rows FillRowsTop..FillRowsBottom.
constexpr int16_t FillBarX = 400;
constexpr int16_t FillBarY = 443;
constexpr int16_t FillBarWidth = 202;
constexpr int16_t FillBarHeight = 8;
constexpr int16_t FillRowsTop = 444;
constexpr int16_t FillRowsBottom = 449;
