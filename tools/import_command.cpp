/*
 * Turns the arguments into a Request, checks it, and runs either a listing or an import, with the
 * exit code as the result. Parse and TakeOption report a bad command line as a message, where an
 * empty string means good, and RunImport prints it. ReadSource then loads the bytes that List or
 * ImportTune works on. For an import, the checks on the output path come before the source is
 * read, and WriteWhole comes last, once there is a tune to write. Complaints go to the error
 * stream, each with the program and the file in front.
 */
#include "tools/import_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/input/quote_name.h"
#include "tools/channel_list.h"
#include "tools/command_options.h"
#include "tools/import/decimal.h"
#include "tools/import/import_tune.h"
#include "tools/output_file.h"

namespace importer {

// Built on the first call and kept, so the reference stays good; the help text prints its exit
// codes from these rows.
const std::vector<exporter::ExitCodeRow>& ImportExitCodes() {
    static const std::vector<exporter::ExitCodeRow> table = {
        {std::to_string(ImportDone), "done", {"done"}},
        {std::to_string(ImportUsage), "bad command line", {"command line"}},
        {std::to_string(ImportUnreadable), "the source cannot be read", {"source", "cannot be read"}},
        {std::to_string(ImportNotUnderstood),
         "the source is not one of the formats or is malformed (the line says where)",
         {"malformed"}},
        {std::to_string(ImportCannotWrite), "the tune file cannot be written", {"tune file", "cannot be written"}},
        {std::to_string(ImportNothing), "the source holds no tone to import", {"no tone"}},
    };
    return table;
}

namespace {

constexpr const char* Program = "tonquill-import";
// These limits are also written out as digits in Help and in the messages of TakeOption, which
// have to change with them.
constexpr int MostTranspose = 48;
constexpr double LeastSpeed = 0.01, MostSpeed = 100;

const char* const Help = R"(tonquill-import: a Tonquill tune from a MIDI file, an RTTTL ringtone or beep commands.

Usage:
  tonquill-import SOURCE -o TUNE.zel [options]
  tonquill-import - -o TUNE.zel [options] < SOURCE
  tonquill-import --list SOURCE

The format is found from the content: a MIDI file (formats 0 and 1), an RTTTL
ringtone (name:d=4,o=5,b=120:c,e,g) or beep command lines (beep -f 440 -l 200).
Each tone keeps its onset; the 3 hundredths of silence that playback puts before
each slot come out of the time before it. Notes struck within those 3 hundredths
of each other are one chord, of which the voice rule keeps one. Pitches are
rounded to whole Hz. The tune starts with its first tone and ends with its last.
A tune holds 600 events: a longer source is cut, with a warning that says where.

Of a MIDI file the import reads one channel: the one whose track or instrument
name says melody (melody, solo, lead, vocal, voice, tune or theme, as a word);
else, of the channels with at least a quarter of the busiest one's notes, the
one with the highest mean pitch, less 24 semitones for each share of its notes
struck in chords. Drums (channel 10) never. A line on standard error says which.
A value follows its option or is joined to it (-o TUNE, -oTUNE, --output TUNE,
--output=TUNE), and -- ends the options.

  -o, --output TUNE     the tune file to write (whole or not at all)
  --from FORMAT         midi, rtttl, beep or zel (a tune file, to transpose or
                        speed up), whatever the content looks like
  --channel N           MIDI: the channel to read, 1 to 16 (default: the
                        melody, as above)
  --list                MIDI: list the channels with notes, and which the
                        import reads, on standard output; write no tune
  --voice RULE          MIDI: which of the notes sounding at once is heard:
                        highest (default; when it ends, a note still held below
                        takes over) or last (the one started most recently)
  --transpose N         shift every tone by N semitones (-48 to 48)
  --speed F             play F times as fast (0.01 to 100; default 1)
  --keep-silence        keep the source's silence before its first tone and
                        after its last
  --quiet               no line about the channel read (warnings still come)
  -h, --help            this text
  --version             the version

)";

// What the command line asked for. An unset output was not given, which differs from one given as
// an empty string: TakeOption refuses a second -o even after an empty first one, and Parse refuses
// the empty name itself.
struct Request {
    std::optional<std::string> source;
    std::optional<std::string> output;
    ImportRequest import;
    bool list = false;
    bool quiet = false;
};

// Splits off one sign and reads the rest as a magnitude, so one upper limit serves both
// directions: "-12" is read as 12 and stored as -12, while "-49" fails on 49. On failure
// `semitones` is left as it was.
bool ReadSemitones(const std::string& value, int& semitones) {
    const bool sign = !value.empty() && (value[0] == '-' || value[0] == '+');
    long magnitude = 0;
    if (!ReadWhole(value.substr(sign ? 1 : 0), magnitude) || magnitude > MostTranspose) return false;
    semitones = static_cast<int>(value[0] == '-' ? -magnitude : magnitude);
    return true;
}

std::optional<SourceFormat> FormatNamed(const std::string& name) {
    for (SourceFormat format : {SourceFormat::Midi, SourceFormat::Rtttl, SourceFormat::Beep, SourceFormat::Zel})
        if (name == FormatName(format)) return format;
    return std::nullopt;
}

enum OptionId {
    OutputOption,
    FromOption,
    ChannelOption,
    VoiceOption,
    TransposeOption,
    SpeedOption,
    ListOption,
    QuietOption,
    KeepSilenceOption
};

// Each row holds the id that TakeOption switches on, the short letter or 0 for none, the long
// name, and whether the option takes a value. Help and the version are absent because they are
// answered before Parse runs.
const std::vector<options::OptionSpec> Options = {
    {OutputOption, 'o', "output", true},   {FromOption, 0, "from", true},
    {ChannelOption, 0, "channel", true},   {VoiceOption, 0, "voice", true},
    {TransposeOption, 0, "transpose", true}, {SpeedOption, 0, "speed", true},
    {ListOption, 0, "list", false},        {QuietOption, 0, "quiet", false},
    {KeepSilenceOption, 0, "keep-silence", false},
};

// One option found; an empty message when its value is good.
std::string TakeOption(const options::FoundOption& option, Request& request) {
    ImportRequest& import = request.import;
    const std::string& value = option.value;
    long channel = 0;
    switch (option.id) {
        case OutputOption:
            // A second -o is refused, while for the other options with a value the later one
            // simply overwrites the earlier here.
            if (request.output) return "more than one output file";
            request.output = value;
            break;
        case FromOption:
            import.format = FormatNamed(value);
            if (!import.format) return "--from takes midi, rtttl, beep or zel, not " + shellquote::QuoteName(value);
            break;
        case ChannelOption:
            // Users count channels from 1 and the code from 0, so 10 is kept as 9, which is
            // MidiDrumChannel.
            if (!ReadWhole(value, channel) || channel < 1 || channel > 16)
                return "--channel takes a channel from 1 to 16";
            import.channel = static_cast<int>(channel - 1);
            break;
        case VoiceOption:
            if (value != "highest" && value != "last")
                return "--voice takes highest or last, not " + shellquote::QuoteName(value);
            import.voice = value == "highest" ? VoiceRule::Highest : VoiceRule::Last;
            break;
        case TransposeOption:
            if (!ReadSemitones(value, import.transposeSemitones)) return "--transpose takes semitones from -48 to 48";
            break;
        case ListOption: request.list = true; break;
        case QuietOption: request.quiet = true; break;
        case KeepSilenceOption: import.keepSilence = true; break;
        // This is SpeedOption, the one id without a case of its own; a new option added without a
        // case would land here and have its value read as a speed.
        default:
            if (!ReadDecimal(value, import.speed) || import.speed < LeastSpeed || import.speed > MostSpeed)
                return "--speed takes a factor from 0.01 to 100";
    }
    return {};
}

// An empty message when the arguments make a request.
std::string Parse(const std::vector<std::string>& args, Request& request) {
    const options::CommandLine line = options::ReadCommandLine(args, Options);
    if (line.trouble == options::Trouble::Unknown) return "unknown option " + shellquote::QuoteName(line.word);
    if (line.trouble == options::Trouble::MissingValue) return shellquote::QuoteName(line.word) + " needs a value";
    const std::string wrong = options::TakeOptionsAndOperand(
        line, [&request](const options::FoundOption& option) { return TakeOption(option, request); },
        {"no source given (a file, or - for standard input)", "more than one source"}, request.source);
    if (!wrong.empty()) return wrong;
    if (request.list) return request.output ? "--list writes no tune file (no -o)" : "";
    if (!request.output || request.output->empty()) return "no tune file given (-o TUNE.zel)";
    return {};
}

// The source's bytes, at most one more than the import reads; false with the reason.
// `inDescriptor` is the descriptor behind `in`, when there is one.
bool ReadSource(const std::string& name, std::istream& in, int inDescriptor, std::vector<uint8_t>& bytes,
                std::string& problem) {
    std::ifstream file;
    std::istream* from = &in;
    struct stat st;
    // A closed descriptor fails in fstat, so the user gets the system's reason instead of what
    // could look like an empty source. Without a descriptor there is nothing to ask, and the
    // stream is read as it is.
    if (name == "-" && inDescriptor >= 0) {
        if (fstat(inDescriptor, &st) != 0) {
            problem = std::strerror(errno);
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            problem = "is a directory";
            return false;
        }
    }
    if (name != "-") {
        // The system calls take the name from c_str() and stop at its first NUL, so they would act
        // on a shorter name than the one given.
        if (name.find('\0') != std::string::npos) {
            problem = "the name holds a NUL byte";
            return false;
        }
        if (stat(name.c_str(), &st) != 0) {
            problem = std::strerror(errno);
            return false;
        }
        // Some systems let a directory be opened for reading and fail only at the read, where the
        // reason given would be vaguer.
        if (S_ISDIR(st.st_mode)) {
            problem = "is a directory";
            return false;
        }
        file.open(name, std::ios::binary);
        if (!file) {
            // The stream is not bound to set errno when opening fails, and a 0 would be worded as
            // success.
            problem = std::strerror(errno != 0 ? errno : EACCES);
            return false;
        }
        from = &file;
    }
    // One byte past the limit is enough to show that a source is too long, however large it is,
    // without loading the rest.
    bytes.resize(MostSourceBytes + 1);
    from->read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A source shorter than the buffer sets the end and fail bits, which is the usual case and no
    // error. Only the bad bit means that reading broke down, and gcount() gives the bytes that
    // arrived.
    if (from->bad()) {
        problem = "cannot be read";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(from->gcount()));
    return true;
}

// Whether the output names the file that standard input reads.
bool IsInput(int inDescriptor, const std::string& output) {
    // Two names are one file when device and inode agree, whatever path or link led there. Only
    // regular files count, so a terminal or /dev/null on both sides is let through; an output that
    // does not exist yet fails stat and is no match.
    struct stat in, out;
    return inDescriptor >= 0 && fstat(inDescriptor, &in) == 0 && stat(output.c_str(), &out) == 0 &&
           S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// --list: the channels of a MIDI file, or that a ringtone has one voice.
int List(const std::string& shown, const std::vector<uint8_t>& bytes, const ImportRequest& request,
         std::ostream& out, const std::function<int(const std::string&, int)>& complain) {
    const std::optional<SourceFormat> format = request.format ? request.format : DetectFormat(bytes);
    if (!format)
        return complain("neither a MIDI file, an RTTTL ringtone nor beep command lines", ImportNotUnderstood);
    if (*format != SourceFormat::Midi) {
        const char* what = *format == SourceFormat::Rtttl  ? "an RTTTL ringtone has"
                           : *format == SourceFormat::Beep ? "beep commands have"
                                                           : "a tune file has";
        out << shellquote::QuoteName(shown) << ": " << what << " one voice\n";
        return ImportDone;
    }
    MidiScore score;
    std::string problem;
    if (!ReadMidi(bytes, -1, score, problem)) return complain(problem, ImportNotUnderstood);
    // The code that complain hands back is dropped: warnings leave the exit code alone.
    for (const std::string& warning : score.warnings) complain(warning, ImportDone);
    const std::vector<std::string> lines = ChannelList(score.channels, score.notes.empty() ? -1 : score.channel);
    if (lines.empty()) return complain("no channel holds notes", ImportNothing);
    for (const std::string& line : lines) out << line << "\n";
    return ImportDone;
}

}  // namespace

int RunImport(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
              int inDescriptor) {
    // The search stops at "--", so in "-o a.zel -- -h" the last word is a source name. It runs
    // before Parse, so that help is shown even when the rest of the command line is wrong.
    const auto end = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), end, "-h") != end || std::find(args.begin(), end, "--help") != end) {
        out << Help << exporter::ExitCodeText(ImportExitCodes());
        return ImportDone;
    }
    Request request;
    const std::string wrong = Parse(args, request);
    if (!wrong.empty()) {
        err << Program << ": " << wrong << " (see '" << Program << " --help')\n";
        return ImportUsage;
    }
    // After Parse the source is set, and the output too unless this is a listing, so both are read
    // below without a test.
    const std::string& source = *request.source;
    const std::string shown = source == "-" ? "standard input" : source;
    // Prints the line and hands the code back, so that a failure is one return statement; calls
    // that only inform ignore the result.
    const auto complain = [&](const std::string& file, const std::string& reason, int code) {
        err << Program << ": " << shellquote::QuoteName(file) << ": " << reason << "\n";
        return code;
    };
    std::vector<uint8_t> bytes;
    std::string problem;
    if (request.list) {
        if (!ReadSource(source, in, inDescriptor, bytes, problem)) return complain(shown, problem, ImportUnreadable);
        return List(shown, bytes, request.import, out,
                    [&](const std::string& reason, int code) { return complain(shown, reason, code); });
    }
    // The tune would take the source's place, and the source would be lost.
    if (source == "-" ? IsInput(inDescriptor, *request.output) : exporter::SameFile(source, *request.output)) {
        err << Program << ": " << shellquote::QuoteName(*request.output) << ": that is the source itself (see '"
            << Program << " --help')\n";
        return ImportUsage;
    }
    // Asked before the read, so that a long standard input is not taken in for a tune that cannot
    // be written. WriteWhole can still fail later, for instance when the disk fills up meanwhile.
    const std::string obstacle = exporter::OutputObstacle(*request.output);
    if (!obstacle.empty()) return complain(*request.output, obstacle, ImportCannotWrite);

    if (!ReadSource(source, in, inDescriptor, bytes, problem)) return complain(shown, problem, ImportUnreadable);
    const ImportResult result = ImportTune(bytes, request.import);
    const std::string hint = result.hint.empty() ? "" : " (" + result.hint + ")";
    if (result.problem == ImportProblem::NotUnderstood)
        return complain(shown, result.reason + hint, ImportNotUnderstood);
    if (result.problem == ImportProblem::NothingToImport) return complain(shown, result.reason, ImportNothing);
    // --quiet drops only this line; the warnings after it are printed either way, and before the
    // write, so they are seen even if that fails.
    if (result.format == SourceFormat::Midi && !request.quiet)
        complain(shown, ChannelRead(result.channels, result.channel, request.import.channel >= 0, result.namedMelody),
                 ImportDone);
    for (const std::string& warning : result.warnings) complain(shown, warning, ImportDone);
    if (!exporter::WriteWhole(*request.output, result.tuneFile, problem))
        return complain(*request.output, problem, ImportCannotWrite);
    return ImportDone;
}

}  // namespace importer
