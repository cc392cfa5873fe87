// A tune from the bytes of a MIDI file, an RTTTL ringtone or beep command lines: the
// import as a whole, with no file or terminal in sight, for the command-line tool and
// the web page alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/import/one_voice.h"

namespace importer {

enum class SourceFormat { Midi, Rtttl, Beep, Zel };

// A tune file holds "Zel_v2" first; a MIDI file "MThd" (or is wrapped in a RIFF RMID file); beep command lines start with the word beep or an
// option, after any comment lines; an RTTTL ringtone is text with ':' between its
// sections. None when the bytes look like none of them.
std::optional<SourceFormat> DetectFormat(std::span<const uint8_t> bytes);
const char* FormatName(SourceFormat format);

// The largest source read: a MIDI file of 16 MB.
constexpr std::size_t MostSourceBytes = 16u << 20;

struct ImportRequest {
    std::optional<SourceFormat> format;  // none: from the content
    int channel = -1;                    // MIDI, 0..15; -1: the one with the most notes
    VoiceRule voice = VoiceRule::Highest;
    int transposeSemitones = 0;
    double speed = 1;           // positive
    bool keepSilence = false;   // the source's silence before its first tone and after its last
};

enum class ImportProblem { None, NotUnderstood, NothingToImport };

struct ImportResult {
    ImportProblem problem = ImportProblem::None;
    std::string reason;             // for the user, when there is a problem
    std::string hint;               // what the command line can do about it, if anything
    std::vector<uint8_t> tuneFile;  // the tune file's bytes, when there is none
    std::vector<std::string> warnings;
    SourceFormat format = SourceFormat::Midi;
    int events = 0;
    int channel = -1;  // the MIDI channel read, 0..15
    std::array<ChannelSummary, 16> channels{};  // MIDI: what each holds
    bool namedMelody = false;                   // MIDI: the channel read was chosen by its name
};

// Rests longer than this are told of: a tune of rests, or a stuck clock in the source.
constexpr double LongestQuietRest = 60;

ImportResult ImportTune(std::span<const uint8_t> bytes, const ImportRequest& request);

}  // namespace importer
