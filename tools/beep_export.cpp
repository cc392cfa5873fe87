/*
 * Picks the sounding slots out of a schedule and writes each as a tone plus the delay until the
 * next, turning hundredths of a second into milliseconds.
 */
#include "tools/beep_export.h"

#include <vector>

namespace exporter {

std::string BeepLine(const Schedule& schedule) {
    std::vector<const ScheduledTone*> tones;
    for (const ScheduledTone& tone : schedule.tones)
        if (tone.hz != 0) tones.push_back(&tone);
    if (tones.empty()) return {};
    std::string line = "beep";
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const ScheduledTone& tone = *tones[i];
        const int64_t next = i + 1 < tones.size() ? tones[i + 1]->startCentis : schedule.totalCentis;
        // Skipped rests fall in here: start 10, length 50, next tone at 80 gives 20, written as -D
        // 200.
        const int64_t silence = next - tone.startCentis - tone.centis;
        if (i > 0) line += " -n";
        line += " -f " + std::to_string(tone.hz) + " -l " + std::to_string(tone.centis * 10) + " -D " +
                std::to_string(silence * 10);
    }
    return line + "\n";
}

}  // namespace exporter
