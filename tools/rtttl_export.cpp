#include "tools/rtttl_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "tools/import/melody.h"
#include "tools/import/rtttl_notes.h"
#include "tools/pitch.h"

namespace exporter {

namespace {

using importer::RtttlDurations;

struct Item {
    int64_t centis;  // from its onset to the next
    uint16_t hz;     // 0: a rest
};

struct Value {
    int duration;
    bool dotted;
    double centis;
};

struct Written {
    Value value;
    int item;    // which item it belongs to
    long count;  // the same value so many times over: pauses of a long rest
};

struct Fit {
    std::vector<Written> values;
    double worst = 0, total = 0;  // hundredths
    double offQuarter = 0;        // how far the values lie from quarter notes, in octaves
};

std::vector<Value> Grid(int beats) {
    std::vector<Value> grid;
    for (int duration : RtttlDurations)
        for (bool dotted : {false, true})
            grid.push_back({duration, dotted, 100 * importer::RtttlSeconds(duration, dotted, beats)});
    return grid;
}

const Value& Nearest(const std::vector<Value>& grid, double centis) {
    return *std::min_element(grid.begin(), grid.end(), [centis](const Value& x, const Value& y) {
        return std::abs(x.centis - centis) < std::abs(y.centis - centis);
    });
}

Fit FitAt(const std::vector<Item>& items, int beats) {
    const std::vector<Value> grid = Grid(beats);
    const auto byLength = [](const Value& x, const Value& y) { return x.centis < y.centis; };
    const double shortest = std::min_element(grid.begin(), grid.end(), byLength)->centis;
    const Value& longest = *std::max_element(grid.begin(), grid.end(), byLength);
    Fit fit;
    double written = 0, due = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        due += static_cast<double>(items[i].centis);
        // A tone is one note; a rest may take several pauses, the longest ones first.
        if (items[i].hz == 0 && due - written > 2 * longest.centis) {
            const long count = static_cast<long>((due - written) / longest.centis) - 1;
            fit.values.push_back({longest, static_cast<int>(i), count});
            written += static_cast<double>(count) * longest.centis;
        }
        do {
            const Value& value = Nearest(grid, due - written);
            fit.values.push_back({value, static_cast<int>(i), 1});
            written += value.centis;
            fit.offQuarter += std::abs(std::log2(value.duration / 4.0));
        } while (items[i].hz == 0 && due - written > shortest / 2);
        const double error = std::abs(written - due);
        fit.worst = std::max(fit.worst, error);
        fit.total += error;
    }
    return fit;
}

std::string NameFor(const std::string& name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) && out.size() < 10) out += c;
    return out.empty() ? "tonquill" : out;
}

int MostCommon(const std::map<int, int>& counts, int otherwise) {
    int best = otherwise, most = 0;
    for (const auto& [value, count] : counts)
        if (count > most) {
            best = value;
            most = count;
        }
    return best;
}

// A tone runs from its onset; a rest from the end of the tone before it, so that the
// break before the next tone is silence within it and the tone before keeps its length.
// The last tone ends where it stops sounding; rests after it are left out.
std::vector<Item> ItemsOf(const Schedule& schedule) {
    std::vector<Item> items;
    const auto from = [](const ScheduledTone& tone) { return tone.startCentis - (tone.hz == 0 ? PlayGapCentis : 0); };
    for (std::size_t i = 0; i < schedule.tones.size(); ++i) {
        const ScheduledTone& tone = schedule.tones[i];
        const int64_t next =
            i + 1 < schedule.tones.size() ? from(schedule.tones[i + 1]) : tone.startCentis + tone.centis;
        items.push_back({next - from(tone), tone.hz});
    }
    while (!items.empty() && items.back().hz == 0) items.pop_back();
    return items;
}

struct Note {
    int semitone;  // above C; -1 for a pause
    int octave;
};

// The nearest note RTTTL can write, and the largest distance in cents so far.
Note NoteOf(uint16_t hz, double& worstCents) {
    if (hz == 0) return {-1, 0};
    constexpr int Lowest = 12 * (importer::RtttlLowestOctave + 1),
                  Highest = 12 * (importer::RtttlHighestOctave + 2) - 1;
    const int midi = std::clamp(NearestNoteFor(hz).midi, Lowest, Highest);
    worstCents = std::max(worstCents, std::abs(1200 * std::log2(hz / importer::FrequencyOfNote(midi))));
    return {midi % 12, midi / 12 - 1};
}

constexpr const char* NoteLetters[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

// "8c#6.": the duration and octave only where they differ from the defaults.
std::string TokenOf(const Note& note, const Value& value, int duration, int octave) {
    std::string token = value.duration != duration ? std::to_string(value.duration) : "";
    token += note.semitone < 0 ? "p" : NoteLetters[note.semitone];
    if (note.semitone >= 0 && note.octave != octave) token += std::to_string(note.octave);
    if (value.dotted) token += '.';
    return token;
}

}  // namespace

RtttlTune EncodeRtttl(const Schedule& schedule, const std::string& name, std::optional<int> beats) {
    RtttlTune tune;
    const std::vector<Item> items = ItemsOf(schedule);
    if (items.empty()) return tune;
    Fit best;
    for (int b = beats ? *beats : RtttlLeastBeats; b <= (beats ? *beats : RtttlMostBeats); ++b) {
        Fit fit = FitAt(items, b);
        // Of tempos that fit alike, the one that writes the most quarter notes.
        if (tune.beats == 0 ||
            std::tie(fit.worst, fit.total, fit.offQuarter) < std::tie(best.worst, best.total, best.offQuarter)) {
            best = std::move(fit);
            tune.beats = b;
        }
    }
    tune.worstTimingMillis = best.worst * 10;

    std::vector<Note> notes;
    std::map<int, int> durations, octaves;
    for (const Written& w : best.values) {
        durations[w.value.duration] += static_cast<int>(w.count);
        notes.push_back(NoteOf(items[static_cast<std::size_t>(w.item)].hz, tune.worstCents));
        if (notes.back().semitone >= 0) ++octaves[notes.back().octave];
    }
    const int duration = MostCommon(durations, importer::RtttlDefaultDuration);
    const int octave = MostCommon(octaves, importer::RtttlDefaultOctave);
    tune.text = NameFor(name) + ":d=" + std::to_string(duration) + ",o=" + std::to_string(octave) +
                ",b=" + std::to_string(tune.beats) + ":";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string token = TokenOf(notes[i], best.values[i].value, duration, octave);
        for (long n = 0; n < best.values[i].count; ++n) tune.text += (i > 0 || n > 0 ? "," : "") + token;
    }
    tune.text += '\n';
    return tune;
}

}  // namespace exporter
