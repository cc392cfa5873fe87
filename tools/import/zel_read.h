// A Tonquill tune file as a source: its tones as the recorder plays them, so that a tune
// already made can be transposed or sped up.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/import/melody.h"

namespace importer {

// False, with the reason in `problem`, when the bytes are no tune file the recorder loads.
bool ReadZel(std::span<const uint8_t> bytes, Melody& melody, std::string& problem);

}  // namespace importer
