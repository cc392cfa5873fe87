/*
 * Turns the bytes of a MIDI, RTTTL, beep or zel source into the bytes of a tune file. ImportTune
 * settles the format, from the request or through DetectFormat, and has that format's reader fill
 * a Melody. From there all formats take one path: trim the silence, lay the tones into slots,
 * encode. A failure comes back in the result as a problem and a reason; what was merely cut or
 * changed comes back as warnings.
 */
#include "tools/import/import_tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "tools/import/beep_read.h"
#include "tools/import/melody_slots.h"
#include "tools/import/midi_read.h"
#include "tools/import/rtttl_read.h"
#include "tools/import/zel_read.h"
#include "tune/transport.h"
#include "tunefile/tune_format.h"

namespace importer {

namespace {

// A view into bytes, not a copy, so it must not outlive them. The three bytes dropped are the
// UTF-8 byte order mark, which would otherwise stick to the first word and keep it from matching
// beep.
std::string_view TextOf(std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// Control characters other than line feed, carriage return and tab mark the source as binary. The
// cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and count
// as below 0x20.
bool IsText(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
    }
    return true;
}

// "1:23.45": minutes, seconds and hundredths.
std::string Clock(double seconds) {
    // Rounded to whole hundredths before it is split, so the carry comes out right: 59.999 s is
    // 6000 and prints as 1:00.00, not as 60 seconds.
    const long centis = std::lround(seconds * 100);
    char text[40];
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", centis / 6000, centis / 100 % 60, centis % 100);
    return text;
}

// "; the channels with notes are 2, 3 and 5", drums included, or nothing when none has.
std::string ChannelsWithNotes(const MidiScore& score) {
    // Holds the channels counted from 1, as people name them, while the score's array counts from
    // 0.
    std::vector<int> with;
    for (int c = 0; c < 16; ++c)
        if (score.channels[c].notes > 0) with.push_back(c + 1);
    if (with.empty()) return {};
    std::string list;
    // The test for the first entry comes before the one for the last, so a single channel gets no
    // "and" before it.
    for (std::size_t i = 0; i < with.size(); ++i)
        list += (i == 0 ? "" : i + 1 == with.size() ? " and " : ", ") + std::to_string(with[i]);
    return (with.size() == 1 ? "; the channel with notes is " : "; the channels with notes are ") + list;
}

// The tune from its first tone to the end of its last.
void TrimSilence(Melody& melody) {
    // Needs at least one tone, and the tones in order of time. The start is copied first because
    // the loop sets the first tone's own start to 0.
    const double first = melody.tones.front().start;
    for (SourceTone& tone : melody.tones) {
        tone.start -= first;
        tone.end -= first;
    }
    melody.end = melody.tones.back().end;
}

}  // namespace

const char* FormatName(SourceFormat format) {
    switch (format) {
        case SourceFormat::Midi: return "midi";
        case SourceFormat::Rtttl: return "rtttl";
        case SourceFormat::Beep: return "beep";
        case SourceFormat::Zel: return "zel";
    }
    return "";
}

// Goes from the firmest sign to the weakest: signatures at fixed places, then a first word that
// looks like a beep command, then a colon anywhere in the text.
std::optional<SourceFormat> DetectFormat(std::span<const uint8_t> bytes) {
    // Checks the size before it looks, so a source too short for the signature simply does not
    // match.
    const auto at = [&bytes](std::size_t offset, std::string_view id) {
        return bytes.size() >= offset + id.size() &&
               std::string_view(reinterpret_cast<const char*>(bytes.data() + offset), id.size()) == id;
    };
    // MIDI data may also come wrapped in a RIFF file, which names its kind at byte 8, after the
    // four bytes of its size.
    if (at(0, "MThd") || (at(0, "RIFF") && at(8, "RMID"))) return SourceFormat::Midi;
    if (at(0, FileMagic)) return SourceFormat::Zel;
    std::string_view text = TextOf(bytes);
    if (!IsText(text)) return std::nullopt;
    // Past blank lines and comment lines, such as a script's "#!/bin/sh".
    while (true) {
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return std::nullopt;
        text.remove_prefix(start);
        if (text.front() != '#') break;
        // The newline stays in the text, and the search at the top of the next round skips it. A
        // source of nothing but comments has no format.
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        text.remove_prefix(end);
    }
    const std::string_view word = text.substr(0, text.find_first_of(" \t\r\n;"));
    if (word.front() == '-' || word == "beep" || (word.size() > 5 && word.substr(word.size() - 5) == "/beep"))
        return SourceFormat::Beep;
    // Tried last because a beep script may hold a colon too.
    if (text.find(':') != std::string_view::npos) return SourceFormat::Rtttl;
    return std::nullopt;
}

ImportResult ImportTune(std::span<const uint8_t> bytes, const ImportRequest& request) {
    ImportResult result;
    // Returns result with what has been filled in so far, so the format and any warnings reach the
    // caller along with the failure.
    const auto fail = [&result](ImportProblem problem, std::string reason) {
        result.problem = problem;
        result.reason = std::move(reason);
        return result;
    };
    if (bytes.size() > MostSourceBytes) return fail(ImportProblem::NotUnderstood, "larger than 16 MB");
    // A format named in the request is not checked against the bytes; its reader has to refuse
    // what it cannot read.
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
            result.warnings = score.warnings;
            // Channels count from 0 in the score, hence the + 1. The reason also lists the
            // channels that do have notes, so the user can pick one.
            if (score.notes.empty())
                return fail(ImportProblem::NothingToImport,
                            "no notes on MIDI channel " + std::to_string(score.channel + 1) +
                                ChannelsWithNotes(score));
            result.channels = score.channels;
            result.namedMelody = score.namedMelody;
            // Has to come before OneVoice, which makes the single melody out of these notes.
            // Dividing by 100.0 keeps the fraction: a break of 3 hundredths is 0.03 s, where whole
            // numbers would give 0.
            StrikeChordsTogether(score.notes, PlayGapCentis / 100.0);
            melody = OneVoice(score.notes, score.end, request.voice);
            break;
        }
        case SourceFormat::Rtttl:
            if (!ReadRtttl(TextOf(bytes), melody, problem)) return fail(ImportProblem::NotUnderstood, problem);
            break;
        case SourceFormat::Beep:
            if (!ReadBeep(TextOf(bytes), melody, problem)) return fail(ImportProblem::NotUnderstood, problem);
            break;
        case SourceFormat::Zel:
            if (!ReadZel(bytes, melody, problem)) return fail(ImportProblem::NotUnderstood, problem);
            break;
    }
    // TrimSilence and the messages below read the first tone, so an empty melody has to stop here.
    if (melody.tones.empty()) return fail(ImportProblem::NothingToImport, "no tones to import");
    // Done before the rests are measured, so silence trimmed from the start brings no warning;
    // with keepSilence the loop counts it as a rest from 0.
    if (!request.keepSilence) TrimSilence(melody);
    for (std::size_t i = 0; i < melody.tones.size(); ++i) {
        const double from = i == 0 ? 0 : melody.tones[i - 1].end;
        if (melody.tones[i].start - from > LongestQuietRest)
            result.warnings.push_back("a rest of " + Clock(melody.tones[i].start - from) + " at " + Clock(from) +
                                      " of the source");
    }

    const TuneSlots slots = SlotsFromMelody(melody, request.speed, request.transposeSemitones);
    result.events = static_cast<int>(slots.events.size());
    // The melody has tones, yet the slots may all be rests: a long silence kept at the start can
    // use up the events before the first tone comes.
    if (std::none_of(slots.events.begin(), slots.events.end(), [](const NoteEvent& e) { return e.Frequency != 0; }))
        return fail(ImportProblem::NothingToImport, "the first tone comes after the " + std::to_string(MaxNoteIndex) +
                                                        " events a tune holds, at " +
                                                        Clock(melody.tones.front().start) + " of the source");
    // From here on nothing fails the import; what was cut, shortened or held to a range is only
    // reported.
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
    // Written but not counted: EncodeTune is given the size of slots.events, one less than notes
    // holds.
    notes.push_back({0, 0});
    // Made as large as a tune file can be so that EncodeTune has room to write, then cut to the
    // length it returns.
    result.tuneFile.resize(MaxTuneFileBytes);
    result.tuneFile.resize(
        EncodeTune(FileMagic, notes.data(), static_cast<int16_t>(slots.events.size()), result.tuneFile.data()));
    return result;
}

}  // namespace importer
