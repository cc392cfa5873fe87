// The four transport commands.
#pragma once

#include <cstdint>

#include "platform/backend_rules.h"

using TransportMode = uint8_t;
constexpr TransportMode StopMode = 0;
constexpr TransportMode PlayMode = 1;
constexpr TransportMode RecordMode = 2;
constexpr TransportMode ClearMode = 3;

// The silence before each played slot and after the last one, in hundredths.
constexpr int32_t PlayGapCentis = backend_rules::PlaybackGapCentis;

void Transport(TransportMode mode);
