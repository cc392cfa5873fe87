// The program's icon, for a backend to show on its window. It is drawn at build time from
// the program's own art, as the desktop's icons are, and defined there (desktop/); a
// backend that shows it links it.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// A square of palette colours (graph.h's), row after row from the top.
struct IconTile {
    int side;
    std::span<const uint8_t> colours;
};

IconTile ProgramIcon();

}  // namespace platform
