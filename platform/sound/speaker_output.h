// Where the speaker's tones go on a desktop. Each output (the PC's own speaker device, the
// sound card) is one row of the SDL backend's table, and TONQUILL_SPEAKER's value picks
// the row: the first row that the value asks for and that opens takes the tones, so a
// device that cannot be had gives way to the rows after it. The other backends have one
// speaker each (the headless machine's log, the page's WebAudio) and no table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct SpeakerOutput {
    const char* name;
    // Whether `setting` (TONQUILL_SPEAKER's value, empty when unset) asks for this output.
    bool (*wanted)(const std::string& setting);
    // False when the output cannot be had; then it has told the user why.
    bool (*open)(const std::string& setting);
    void (*close)();
    // A tone of hz, whose timer divisor is `divisor`.
    void (*tone)(uint16_t hz, uint16_t divisor);
    void (*silence)();
};

// TONQUILL_SPEAKER's value; empty when unset.
std::string SpeakerSetting();

// The first row of `table` that `setting` asks for and that opens; nullptr when none does.
const SpeakerOutput* OpenSpeakerOutput(std::span<const SpeakerOutput> table, const std::string& setting);
