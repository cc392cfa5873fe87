// The main screen's places that more than one part of the program draws at or reads:
// the piano's keys, the close box, the toolbar, the file-name field, the transport
// buttons, the fill bar, and where a mouse release acts on them (the page's touch input
// finds the buttons by the same zones). They are the design's own figures; places that
// one file alone uses stay in that file.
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

// An inclusive span of screen pixels.
struct Span {
    uint16_t first;
    uint16_t last;
    constexpr bool Holds(uint16_t v) const { return v >= first && v <= last; }
};

// The rows of the four click bands.
constexpr Span PianoRows{KeyTop, KeyTop + KeyHeight}, CloseBoxRows{4, 12}, ToolbarRows{24, 54}, TransportRows{437, 447};

// The piano's hit zones, left to right. Their widths differ a little from the drawn
// keys; a release right of key 15, up to PianoColumns' end, hits no key and does nothing.
struct PianoZone {
    Span columns;
    int16_t key;
};
// clang-format off
constexpr PianoZone PianoZones[] = {
    {{110, 133}, 1},  {{134, 159}, 2},  {{160, 186}, 3},  {{187, 212}, 4},  {{213, 239}, 5},  {{240, 264}, 6},
    {{265, 289}, 7},  {{290, 316}, 8},  {{317, 341}, 9},  {{342, 369}, 10}, {{370, 394}, 11}, {{395, 421}, 12},
    {{422, 446}, 13}, {{447, 473}, 14}, {{474, 498}, 15},
};
// clang-format on
constexpr Span PianoColumns{110, 680};

// The close box at the title bar's right end, a square of CloseBoxSize pixels.
constexpr int16_t CloseBoxX = 625;
constexpr int16_t CloseBoxY = 4;
constexpr int16_t CloseBoxSize = 9;
constexpr Span CloseBoxColumns{CloseBoxX, CloseBoxX + CloseBoxSize - 1};
static_assert(CloseBoxRows.first == CloseBoxY && CloseBoxRows.last == CloseBoxY + CloseBoxSize - 1);

// The toolbar's buttons, left to right.
constexpr Span NewColumns{21, 41}, OpenColumns{65, 85}, SaveColumns{110, 130}, SaveAsColumns{160, 180},
    QuitColumns{210, 230};
constexpr Span ToolbarButtons[] = {NewColumns, OpenColumns, SaveColumns, SaveAsColumns, QuitColumns};

// The file-name field, and where a typed name goes in it.
constexpr int16_t NameFieldX = 160, NameFieldY = 72, NameFieldWidth = 400, NameFieldHeight = 14;
constexpr int16_t NameEntryX = 165, NameEntryY = 76, NameEntryLength = 50;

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

// The transport bar's buttons: where each icon and each caption goes, and the columns
// of TransportRows that a release acts on.
struct TransportButton {
    int16_t iconX, iconY;
    int16_t captionX, captionY;
    const char* caption;
    Span columns;
};
constexpr TransportButton PlayButton{40, 438, 55, 435, "Play", {37, 77}};
constexpr TransportButton StopButton{120, 439, 135, 435, "Stop", {118, 158}};
constexpr TransportButton ClearButton{192, 439, 205, 435, "Clear", {190, 230}};
constexpr TransportButton RecordButton{265, 440, 280, 435, "Recording", {262, 332}};
constexpr TransportButton TransportButtons[] = {PlayButton, StopButton, ClearButton, RecordButton};

// The "Recording Status" fill bar: a grey panel in a sunken bevel one pixel around it;
// the blue extent and the progress lines fill its rows FillRowsTop..FillRowsBottom.
constexpr int16_t FillBarX = 400;
constexpr int16_t FillBarY = 443;
constexpr int16_t FillBarWidth = 202;
constexpr int16_t FillBarHeight = 8;
constexpr int16_t FillRowsTop = 444;
constexpr int16_t FillRowsBottom = 449;
