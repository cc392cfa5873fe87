/*
 * Reads the speaker setting and tries a table's outputs against it in order.
 */
#include "platform/sound/speaker_output.h"

#include <cstdlib>

std::string SpeakerSetting() {
    const char* value = std::getenv("TONQUILL_SPEAKER");
    return value == nullptr ? std::string() : std::string(value);
}

const SpeakerOutput* OpenSpeakerOutput(std::span<const SpeakerOutput> table, const std::string& setting) {
    // Only a wanted row is opened, so the others report nothing.
    for (const SpeakerOutput& output : table)
        if (output.wanted(setting) && output.open(setting)) return &output;
    return nullptr;
}
