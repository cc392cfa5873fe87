#include "tools/import/import_tune.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "tools/import/beep_read.h"
#include "tools/import/melody_slots.h"
#include "tools/import/midi_read.h"
#include "tools/import/rtttl_read.h"
#include "tune/transport.h"
#include "tunefile/tune_file.h"
#include "tunefile/tune_format.h"

namespace importer {

namespace {

std::string_view TextOf(std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

bool IsText(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
    }
    return true;
}

// "1:23.45": minutes, seconds and hundredths.
std::string Clock(double seconds) {
    const long centis = std::lround(seconds * 100);
    char text[40];
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", centis / 6000, centis / 100 % 60, centis % 100);
    return text;
}

}  // namespace

const char* FormatName(SourceFormat format) {
    switch (format) {
        case SourceFormat::Midi: return "midi";
        case SourceFormat::Rtttl: return "rtttl";
        case SourceFormat::Beep: return "beep";
    }
    return "";
}

std::optional<SourceFormat> DetectFormat(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 4 && std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) == "MThd")
        return SourceFormat::Midi;
    std::string_view text = TextOf(bytes);
    if (!IsText(text)) return std::nullopt;
    // Past blank lines and comment lines, such as a script's "#!/bin/sh".
    while (true) {
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return std::nullopt;
        text.remove_prefix(start);
        if (text.front() != '#') break;
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        text.remove_prefix(end);
    }
    const std::string_view word = text.substr(0, text.find_first_of(" \t\r\n;"));
    if (word.front() == '-' || word == "beep" || (word.size() > 5 && word.substr(word.size() - 5) == "/beep"))
        return SourceFormat::Beep;
    if (text.find(':') != std::string_view::npos) return SourceFormat::Rtttl;
    return std::nullopt;
}

ImportResult ImportTune(std::span<const uint8_t> bytes, const ImportRequest& request) {
    ImportResult result;
    const auto fail = [&result](ImportProblem problem, std::string reason) {
        result.problem = problem;
        result.reason = std::move(reason);
        return result;
    };
    if (bytes.size() > MostSourceBytes) return fail(ImportProblem::NotUnderstood, "larger than 16 MB");
    const std::optional<SourceFormat> format = request.format ? request.format : DetectFormat(bytes);
    if (!format) {
        result.hint = "--from names the format";
        return fail(ImportProblem::NotUnderstood, "neither a MIDI file, an RTTTL ringtone nor beep command lines");
    }
    result.format = *format;

    Melody melody;
    std::string problem;
    switch (*format) {
        case SourceFormat::Midi: {
            MidiScore score;
            if (!ReadMidi(bytes, request.channel, score, problem)) return fail(ImportProblem::NotUnderstood, problem);
            result.channel = score.channel;
            if (score.notes.empty())
                return fail(ImportProblem::NothingToImport,
                            "no notes on MIDI channel " + std::to_string(score.channel + 1) +
                                (request.channel < 0 ? " (drums on channel 10 are left out)" : ""));
            melody = OneVoice(score.notes, score.end, request.voice);
            break;
        }
        case SourceFormat::Rtttl:
            if (!ReadRtttl(TextOf(bytes), melody, problem)) return fail(ImportProblem::NotUnderstood, problem);
            break;
        case SourceFormat::Beep:
            if (!ReadBeep(TextOf(bytes), melody, problem)) return fail(ImportProblem::NotUnderstood, problem);
            break;
    }
    if (melody.tones.empty()) return fail(ImportProblem::NothingToImport, "no tones to import");

    const TuneSlots slots = SlotsFromMelody(melody, request.speed, request.transposeSemitones);
    result.events = static_cast<int>(slots.events.size());
    if (slots.cut)
        result.warnings.push_back("more than " + std::to_string(MaxNoteIndex) + " events: the tune stops at " +
                                  Clock(slots.cutAtSeconds) + " of the source");
    if (slots.shortTones > 0)
        result.warnings.push_back(std::to_string(slots.shortTones) + " tone(s) shorter than the " +
                                  std::to_string(PlayGapCentis) +
                                  "-hundredth break before each played slot: given Delay 0");
    if (slots.clampedTones > 0)
        result.warnings.push_back(std::to_string(slots.clampedTones) + " tone(s) beyond 1 to 65535 Hz held to it");

    // The events and, after them, the free slot a recording leaves.
    std::vector<NoteEvent> notes = slots.events;
    notes.push_back({0, 0});
    result.tuneFile.resize(MaxTuneFileBytes);
    result.tuneFile.resize(
        EncodeTune(FileMagic, notes.data(), static_cast<int16_t>(slots.events.size()), result.tuneFile.data()));
    return result;
}

}  // namespace importer
