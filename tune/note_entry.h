// Every piano key, silence and mouse press reaches the speaker, the on-screen piano and,
// while recording, the note table through SoundKey.
#pragma once

#include <cstdint>

void SoundKey(int16_t key);
