#include "tools/import/zel_read.h"

#include "tools/import/schedule.h"
#include "tunefile/tune_format.h"

namespace importer {

bool ReadZel(std::span<const uint8_t> bytes, Melody& melody, std::string& problem) {
    TuneImage tune;
    if (!DecodeTune(bytes, FileMagic, tune)) {
        problem = "not a tune file (no Zel_v2 signature)";
        return false;
    }
    const exporter::Schedule schedule = exporter::PlaybackSchedule(tune);
    melody = Melody{};
    // A slot of no time sounds only the speaker's tick: no tone to carry over.
    for (const exporter::ScheduledTone& slot : schedule.tones)
        if (slot.hz != 0 && slot.centis > 0 && melody.tones.size() < MostSourceTones)
            melody.tones.push_back(
                {slot.startCentis / 100.0, (slot.startCentis + slot.centis) / 100.0, static_cast<double>(slot.hz)});
    melody.end = static_cast<double>(schedule.totalCentis) / 100.0;
    return true;
}

}  // namespace importer
