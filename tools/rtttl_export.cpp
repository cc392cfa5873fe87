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

// The import takes the break before the next slot from a tone, and one left without a
// whole hundredth comes back held for no time. So a tone sounds a hundredth, and with the
// pauses after it a hundredth and the break. Just that long, a tone could still lose one
// where its onsets round a half the other way: hence the margin.
constexpr double Margin = 1e-6;
constexpr double ToneLeast = 1 + Margin;
constexpr double SpanLeast = PlayGapCentis + 1 + Margin;

// Of the values at least `least` long, the one nearest `centis`; the longest always is.
const Value& Nearest(const std::vector<Value>& grid, double centis, double least) {
    const auto off = [centis, least](const Value& x) {
        return x.centis < least ? HUGE_VAL : std::abs(x.centis - centis);
    };
    return *std::min_element(grid.begin(), grid.end(),
                             [&off](const Value& x, const Value& y) { return off(x) < off(y); });
}

Fit FitAt(const std::vector<Item>& items, int beats) {
    const std::vector<Value> grid = Grid(beats);
    const auto byLength = [](const Value& x, const Value& y) { return x.centis < y.centis; };
    const double shortest = std::min_element(grid.begin(), grid.end(), byLength)->centis;
    const Value& longest = *std::max_element(grid.begin(), grid.end(), byLength);
    Fit fit;
    double written = 0, due = 0, onset = 0;  // onset: where the last tone was written
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto write = [&](const Value& value, long count) {
            fit.values.push_back({value, static_cast<int>(i), count});
            written += static_cast<double>(count) * value.centis;
            fit.offQuarter += std::abs(std::log2(value.duration / 4.0));
        };
        due += static_cast<double>(items[i].centis);
        const bool last = i + 1 == items.size();
        if (items[i].hz != 0) {
            onset = written;
            write(Nearest(grid, due - written, !last && items[i + 1].hz != 0 ? SpanLeast : ToneLeast), 1);
        } else {
            // A long rest takes the longest pauses first. One within the tune stays a rest
            // however short, and pauses long enough for the import to keep the tone before
            // it (every rest but a leading one follows a tone). The silence that ends the
            // tune takes only the pauses that bring the end nearest its length, perhaps none.
            if (due - written > 2 * longest.centis)
                write(longest, static_cast<long>((due - written) / longest.centis) - 1);
            if (!last) write(Nearest(grid, due - written, i > 0 ? onset + SpanLeast - written : 0), 1);
            while (due - written > shortest / 2) write(Nearest(grid, due - written, 0), 1);
        }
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
// A tone held for no time sounds only the speaker's tick: it is left out, its time going
// to what comes before it. The silence after the last tone lasts to the end of the tune.
// None when no tone sounds.
std::vector<Item> ItemsOf(const Schedule& schedule) {
    struct Start {
        int64_t at;
        uint16_t hz;
    };
    std::vector<Start> starts;
    int64_t silentFrom = 0;
    bool sounds = false;
    for (const ScheduledTone& tone : schedule.tones) {
        if (tone.hz == 0 || tone.centis == 0) {
            // Playback cannot tell two rests from one.
            if (tone.hz == 0 && (starts.empty() || starts.back().hz != 0)) starts.push_back({silentFrom, 0});
            continue;
        }
        starts.push_back({tone.startCentis, tone.hz});
        silentFrom = tone.startCentis + tone.centis;
        sounds = true;
    }
    if (!sounds) return {};
    if (starts.back().hz != 0) starts.push_back({silentFrom, 0});
    std::vector<Item> items;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int64_t next = i + 1 < starts.size() ? starts[i + 1].at : schedule.totalCentis;
        items.push_back({next - starts[i].at, starts[i].hz});
    }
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
