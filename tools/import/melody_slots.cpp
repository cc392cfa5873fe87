#include "tools/import/melody_slots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tune/transport.h"

namespace importer {

namespace {

constexpr int64_t LongestDelay = UINT16_MAX;

class SlotWriter {
public:
    SlotWriter(TuneSlots& slots, int64_t start) : slots_(slots), cursor_(start) {}
    // A slot whose tone (0: a rest) lasts until `until`, in tune hundredths, as far as the
    // gap before it allows; more slots when one cannot hold it. `source` is where it
    // starts in source time. False once the table is full.
    bool Until(int64_t until, uint16_t hz, double source) {
        int64_t delay = until - cursor_ - PlayGapCentis;
        // Counted once it has its slot: a tone cut off at the table's end is not in the tune.
        const bool shortTone = delay < 0 && hz != 0;
        do {
            if (slots_.events.size() == static_cast<std::size_t>(MaxNoteIndex)) {
                slots_.cut = true;
                slots_.cutAtSeconds = source;
                return false;
            }
            const int64_t held = std::clamp<int64_t>(delay, 0, LongestDelay);
            slots_.events.push_back({static_cast<uint16_t>(held), hz});
            cursor_ += PlayGapCentis + held;
            delay = until - cursor_ - PlayGapCentis;
        } while (delay >= 0);
        if (shortTone) ++slots_.shortTones;
        return true;
    }
    int64_t Cursor() const { return cursor_; }

private:
    TuneSlots& slots_;
    int64_t cursor_;  // where the next slot's gap begins
};

}  // namespace

TuneSlots SlotsFromMelody(const Melody& melody, double speed, int transposeSemitones) {
    TuneSlots slots;
    if (melody.tones.empty()) return slots;
    // Held within about three hundred years, where hundredths still add up exactly.
    const auto centis = [speed](double seconds) {
        return static_cast<int64_t>(std::llround(std::clamp(seconds * 100.0 / speed, -1e12, 1e12)));
    };
    const double shift = std::exp2(transposeSemitones / 12.0);

    // Silence before the first tone is a rest when it can hold one besides the gap.
    const int64_t first = centis(melody.tones.front().start) - PlayGapCentis;
    SlotWriter writer(slots, first >= PlayGapCentis ? 0 : first);
    if (first >= PlayGapCentis && !writer.Until(first, 0, 0)) return slots;
    const std::size_t count = melody.tones.size();
    for (std::size_t i = 0; i < count; ++i) {
        const SourceTone& tone = melody.tones[i];
        const double rounded = std::round(tone.hz * shift);
        const double held = std::clamp(rounded, 1.0, 65535.0);
        if (held != rounded) ++slots.clampedTones;
        const uint16_t hz = static_cast<uint16_t>(held);
        const bool last = i + 1 == count;
        const int64_t off = centis(tone.end);
        // Where the next slot's gap begins: before the next tone, or for the last one
        // before the free slot and the silence that end playback.
        const int64_t next =
            last ? centis(melody.end) - 2 * PlayGapCentis : centis(melody.tones[i + 1].start) - PlayGapCentis;
        if (next - off >= PlayGapCentis) {
            if (!writer.Until(off, hz, tone.start) || !writer.Until(next, 0, tone.end)) return slots;
        } else if (!writer.Until(last ? std::max(next, off) : next, hz, tone.start)) {
            return slots;
        }
    }
    return slots;
}

}  // namespace importer
