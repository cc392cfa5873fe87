// Where a mouse release acts on the main screen: the four click bands and the zones in
// them. The page's touch input finds the buttons by the same zones.
#pragma once

#include <cstdint>

#include "screen/layout.h"
#include "tune/transport.h"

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

constexpr Span CloseBoxColumns{625, 633};

// The toolbar's buttons, left to right.
constexpr Span NewColumns{21, 41}, OpenColumns{65, 85}, SaveColumns{110, 130}, SaveAsColumns{160, 180},
    QuitColumns{210, 230};
constexpr Span ToolbarButtons[] = {NewColumns, OpenColumns, SaveColumns, SaveAsColumns, QuitColumns};

struct TransportZone {
    Span columns;
    TransportMode mode;
};
constexpr TransportZone TransportZones[] = {
    {{37, 77}, PlayMode},
    {{118, 158}, StopMode},
    {{190, 230}, ClearMode},
    {{262, 332}, RecordMode},
};
