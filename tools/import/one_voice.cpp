/*
 * Turns overlapping notes into a melody where one tone sounds at a time, by walking the notes in
 * two orders at once: by start, through StartOrder, and by end, which is the order the vector
 * already has. At each moment the walk updates the set of held notes, asks it which one is heard,
 * and closes a tone when that changes. StrikeChordsTogether moves starts in place, so it has to
 * run before OneVoice to have an effect; it leaves the ends, and so the order of the vector,
 * alone.
 */
#include "tools/import/one_voice.h"

#include <algorithm>
#include <cstdint>

namespace importer {

namespace {

// The notes sounding at one moment: at most one per key of a channel, so a short list.
class Sounding {
public:
    Sounding(const std::vector<MidiNote>& notes, VoiceRule rule) : notes_(notes), rule_(rule) {}
    void Add(std::size_t note) { held_.push_back(note); }
    void Remove(std::size_t note) {
        const auto at = std::find(held_.begin(), held_.end(), note);
        if (at == held_.end()) return;
        *at = held_.back();
        held_.pop_back();
    }
    bool Empty() const { return held_.empty(); }
    // The one heard; of equal pitches under Highest, the one started last.
    std::size_t Heard() const {
        // The list must not be empty, as there is then no element to read; OneVoice asks Empty
        // first.
        return *std::max_element(held_.begin(), held_.end(), [this](std::size_t x, std::size_t y) {
            const MidiNote& a = notes_[x];
            const MidiNote& b = notes_[y];
            if (rule_ == VoiceRule::Highest && a.note != b.note) return a.note < b.note;
            return a.started < b.started;
        });
    }

private:
    const std::vector<MidiNote>& notes_;
    VoiceRule rule_;
    std::vector<std::size_t> held_;
};

// The notes in order of their start, from the count of notes started before each.
std::vector<std::size_t> StartOrder(const std::vector<MidiNote>& notes) {
    uint32_t most = 0;
    for (const MidiNote& n : notes) most = std::max(most, n.started);
    // Counts may have holes: notes with counts 0, 2 and 5 get six places, three of them left at -1
    // and skipped below.
    std::vector<int64_t> place(notes.empty() ? 0 : most + std::size_t{1}, -1);
    for (std::size_t i = 0; i < notes.size(); ++i) place[notes[i].started] = static_cast<int64_t>(i);
    std::vector<std::size_t> order;
    order.reserve(notes.size());
    for (int64_t i : place)
        if (i >= 0) order.push_back(static_cast<std::size_t>(i));
    return order;
}

}  // namespace

Melody OneVoice(const std::vector<MidiNote>& notes, double end, VoiceRule rule) {
    const std::vector<std::size_t> byStart = StartOrder(notes);
    Melody melody;
    melody.end = end;
    Sounding sounding(notes, rule);
    // Needed beside the index, since 0 is also the index of a real note.
    bool heard = false;
    std::size_t current = 0;
    double since = 0;
    std::size_t nextStart = 0, nextEnd = 0;
    while (nextEnd < notes.size()) {
        // At one moment the notes that end go before those that start.
        const double at = nextStart < byStart.size() ? std::min(notes[byStart[nextStart]].start, notes[nextEnd].end)
                                                     : notes[nextEnd].end;
        for (; nextEnd < notes.size() && notes[nextEnd].end == at; ++nextEnd) sounding.Remove(nextEnd);
        for (; nextStart < byStart.size() && notes[byStart[nextStart]].start == at; ++nextStart)
            sounding.Add(byStart[nextStart]);
        const bool nowHeard = !sounding.Empty();
        const std::size_t now = nowHeard ? sounding.Heard() : 0;
        // Under Highest, note 60 from 0 to 4 s and note 72 from 1 to 2 s give 60 for 0 to 1, 72
        // for 1 to 2 and 60 again for 2 to 4. The test on time keeps out tones of no length.
        if (heard && (!nowHeard || now != current) && at > since)
            melody.tones.push_back({since, at, FrequencyOfNote(notes[current].note)});
        if (nowHeard && (!heard || now != current)) since = at;
        heard = nowHeard;
        current = now;
    }
    melody.end = std::max(melody.end, melody.tones.empty() ? 0.0 : melody.tones.back().end);
    return melody;
}

void StrikeChordsTogether(std::vector<MidiNote>& notes, double window) {
    const std::vector<std::size_t> byStart = StartOrder(notes);
    std::size_t first = 0;  // of the chord under way
    double previous = 0;
    for (std::size_t k = 0; k < byStart.size(); ++k) {
        MidiNote& note = notes[byStart[k]];
        const MidiNote& chord = notes[byStart[first]];
        const double start = note.start;
        if (k > 0 && start - previous < window && start < chord.end)
            note.start = chord.start;
        else
            first = k;
        // The start as played, not as moved, so a roll can run on: with a window of 0.03, starts
        // at 0, 0.02 and 0.04 all become 0.
        previous = start;
    }
}

}  // namespace importer
