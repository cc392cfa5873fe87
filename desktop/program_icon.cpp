#include "platform/program_icon.h"

#include <array>
#include <cstdint>

#include "desktop/app_icon.h"

namespace platform {

namespace {

// Drawn at build time from the program's icon art by tonquill-icons.
constexpr std::array<uint8_t, AppIconSize * AppIconSize> Tile{
#include "app_icon_tile.inc"
};

}  // namespace

IconTile ProgramIcon() { return {AppIconSize, Tile}; }

}  // namespace platform
