// The four transport commands and the "Recording Status" fill bar.
#pragma once

#include <cstdint>

using TransportMode = uint8_t;
constexpr TransportMode StopMode = 0;
constexpr TransportMode PlayMode = 1;
constexpr TransportMode RecordMode = 2;
constexpr TransportMode ClearMode = 3;

// The silence before each played slot and after the last one, in hundredths.
constexpr int32_t PlayGapCentis = 3;

void Transport(TransportMode mode);
void DrawProgress(int16_t n);
// The solid blue extent of the recorded tune over the fill bar.
void DrawExtent();
