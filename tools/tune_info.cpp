/*
 * Describes a tune's playback slot by slot, as a text table or as a JSON object. Both writers
 * build the same PlaybackSchedule and walk its tones once, so their times and notes agree. A tone
 * of 0 Hz is a rest and never reaches NearestNoteFor, which takes a logarithm and needs a positive
 * frequency.
 */
#include "tools/tune_info.h"

#include <cstdio>

#include "platform/input/utf8.h"
#include "tools/pitch.h"
#include "tools/import/schedule.h"

namespace exporter {

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// 5 hundredths give "0.05" and 1234 give "12.34".
std::string Seconds(int64_t centis) { return Format("%.2f", static_cast<double>(centis) / 100.0); }

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8::SequenceLength(text, i);
            out += length == 0 ? std::string("\\ufffd") : text.substr(i, length);
            i += length == 0 ? 1 : length;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

void WriteInfoTable(std::ostream& out, const std::string& path, const TuneInput& input) {
    const TuneImage& tune = input.tune;
    const Schedule schedule = PlaybackSchedule(tune);
    out << path << ": " << input.records << (input.records == 1 ? " record" : " records") << ", " << tune.NoteCount
        << (tune.NoteCount == 1 ? " event" : " events") << "\n";
    if (schedule.tones.empty()) {
        out << "nothing to play\n";
        return;
    }
    char line[128];
    // These column widths are repeated in both row formats below and must change together with
    // them.
    std::snprintf(line, sizeof line, "%5s %9s %9s %-5s %7s\n", "slot", "delay s", "freq Hz", "note", "cents");
    out << line;
    for (const ScheduledTone& tone : schedule.tones) {
        if (tone.hz == 0) {
            std::snprintf(line, sizeof line, "%5d %9s %9u rest\n", tone.slot, Seconds(tone.centis).c_str(), 0u);
        } else {
            // The sign is always printed: 442 Hz shows as A4 with +7.9 cents.
            const NearestNote note = NearestNoteFor(tone.hz);
            std::snprintf(line, sizeof line, "%5d %9s %9u %-5s %+7.1f\n", tone.slot, Seconds(tone.centis).c_str(),
                          static_cast<unsigned>(tone.hz), NoteName(note.midi).c_str(), note.cents);
        }
        out << line;
    }
    out << "playing time " << Seconds(schedule.totalCentis) << " s: slots 0 to " << tune.NoteCount << ", "
        << PlayGapCentis << " hundredths of silence before each and after the last\n";
}

void WriteInfoJson(std::ostream& out, const std::string& path, const TuneInput& input) {
    const TuneImage& tune = input.tune;
    const Schedule schedule = PlaybackSchedule(tune);
    // The playing time is given twice, as seconds with two decimals and as whole hundredths, which
    // a reader can add up without rounding.
    out << "{\n  \"file\": " << JsonString(path) << ",\n  \"records\": " << input.records
        << ",\n  \"events\": " << tune.NoteCount << ",\n  \"playing_time_s\": " << Seconds(schedule.totalCentis)
        << ",\n  \"playing_time_centis\": " << schedule.totalCentis << ",\n  \"slots\": [";
    // Written before each slot and changed to a comma after the first, so no comma trails the last
    // one.
    const char* separator = "\n";
    for (const ScheduledTone& tone : schedule.tones) {
        out << separator << "    {\"index\": " << tone.slot << ", \"delay_s\": " << Seconds(tone.centis)
            << ", \"delay_centis\": " << tone.centis << ", \"frequency_hz\": " << tone.hz;
        if (tone.hz == 0) {
            // A rest keeps the same keys with null values, so each slot object has the same shape.
            out << ", \"note\": null, \"midi_note\": null, \"cents\": null}";
        } else {
            const NearestNote note = NearestNoteFor(tone.hz);
            out << ", \"note\": " << JsonString(NoteName(note.midi)) << ", \"midi_note\": " << note.midi
                << ", \"cents\": " << Format("%.1f", note.cents) << "}";
        }
        separator = ",\n";
    }
    // With no slots the bracket closes at once, giving "[]".
    out << (schedule.tones.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace exporter
