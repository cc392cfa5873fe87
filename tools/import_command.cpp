#include "tools/import_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

#include "tools/command_options.h"
#include "tools/import/decimal.h"
#include "tools/import/import_tune.h"
#include "tools/output_file.h"
#include "tools/quote_name.h"

namespace importer {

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
constexpr int MostTranspose = 48;
constexpr double LeastSpeed = 0.01, MostSpeed = 100;

const char* const Help = R"(tonquill-import: a Tonquill tune from a MIDI file, an RTTTL ringtone or beep commands.

Usage:
  tonquill-import SOURCE -o TUNE.zel [options]
  tonquill-import - -o TUNE.zel [options] < SOURCE

The format is found from the content: a MIDI file (formats 0 and 1), an RTTTL
ringtone (name:d=4,o=5,b=120:c,e,g) or beep command lines (beep -f 440 -l 200).
Each tone keeps its onset; the 3 hundredths of silence that playback puts before
each slot come out of the time before it. Pitches are rounded to whole Hz. A tune
holds 600 events: a longer source is cut, with a warning that says where.
A value follows its option or is joined to it (-o TUNE, -oTUNE, --output TUNE,
--output=TUNE), and -- ends the options.

  -o, --output TUNE     the tune file to write (whole or not at all)
  --from FORMAT         midi, rtttl or beep, whatever the content looks like
  --channel N           MIDI: the channel to read, 1 to 16 (default: the one
                        with the most notes, drums on channel 10 left out)
  --voice RULE          MIDI: which of the notes sounding at once is heard:
                        highest (default; when it ends, a note still held below
                        takes over) or last (the one started most recently)
  --transpose N         shift every tone by N semitones (-48 to 48)
  --speed F             play F times as fast (0.01 to 100; default 1)
  -h, --help            this text
  --version             the version

)";

struct Request {
    std::optional<std::string> source;
    std::optional<std::string> output;
    ImportRequest import;
};

bool ReadSemitones(const std::string& value, int& semitones) {
    const bool sign = !value.empty() && (value[0] == '-' || value[0] == '+');
    long magnitude = 0;
    if (!ReadWhole(value.substr(sign ? 1 : 0), magnitude) || magnitude > MostTranspose) return false;
    semitones = static_cast<int>(value[0] == '-' ? -magnitude : magnitude);
    return true;
}

std::optional<SourceFormat> FormatNamed(const std::string& name) {
    for (SourceFormat format : {SourceFormat::Midi, SourceFormat::Rtttl, SourceFormat::Beep})
        if (name == FormatName(format)) return format;
    return std::nullopt;
}

enum OptionId { OutputOption, FromOption, ChannelOption, VoiceOption, TransposeOption, SpeedOption };

const std::vector<options::OptionSpec> Options = {
    {OutputOption, 'o', "output", true}, {FromOption, 0, "from", true},           {ChannelOption, 0, "channel", true},
    {VoiceOption, 0, "voice", true},     {TransposeOption, 0, "transpose", true}, {SpeedOption, 0, "speed", true},
};

// One option found; an empty message when its value is good.
std::string TakeOption(const options::FoundOption& option, Request& request) {
    ImportRequest& import = request.import;
    const std::string& value = option.value;
    long channel = 0;
    switch (option.id) {
        case OutputOption:
            if (request.output) return "more than one output file";
            request.output = value;
            break;
        case FromOption:
            import.format = FormatNamed(value);
            if (!import.format) return "--from takes midi, rtttl or beep, not " + exporter::QuoteName(value);
            break;
        case ChannelOption:
            if (!ReadWhole(value, channel) || channel < 1 || channel > 16)
                return "--channel takes a channel from 1 to 16";
            import.channel = static_cast<int>(channel - 1);
            break;
        case VoiceOption:
            if (value != "highest" && value != "last")
                return "--voice takes highest or last, not " + exporter::QuoteName(value);
            import.voice = value == "highest" ? VoiceRule::Highest : VoiceRule::Last;
            break;
        case TransposeOption:
            if (!ReadSemitones(value, import.transposeSemitones)) return "--transpose takes semitones from -48 to 48";
            break;
        default:
            if (!ReadDecimal(value, import.speed) || import.speed < LeastSpeed || import.speed > MostSpeed)
                return "--speed takes a factor from 0.01 to 100";
    }
    return {};
}

// An empty message when the arguments make a request.
std::string Parse(const std::vector<std::string>& args, Request& request) {
    const options::CommandLine line = options::ReadCommandLine(args, Options);
    if (line.trouble == options::Trouble::Unknown) return "unknown option " + exporter::QuoteName(line.word);
    if (line.trouble == options::Trouble::MissingValue) return exporter::QuoteName(line.word) + " needs a value";
    for (const options::FoundOption& option : line.found) {
        const std::string wrong = TakeOption(option, request);
        if (!wrong.empty()) return wrong;
    }
    if (line.operands.size() > 1) return "more than one source";
    if (line.operands.empty()) return "no source given (a file, or - for standard input)";
    request.source = line.operands[0];
    if (!request.output || request.output->empty()) return "no tune file given (-o TUNE.zel)";
    return {};
}

// The source's bytes, at most one more than the import reads; false with the reason.
bool ReadSource(const std::string& name, std::istream& in, std::vector<uint8_t>& bytes, std::string& problem) {
    std::ifstream file;
    std::istream* from = &in;
    if (name != "-") {
        struct stat st;
        if (name.find('\0') != std::string::npos) {
            problem = "the name holds a NUL byte";
            return false;
        }
        if (stat(name.c_str(), &st) != 0) {
            problem = std::strerror(errno);
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            problem = "is a directory";
            return false;
        }
        file.open(name, std::ios::binary);
        if (!file) {
            problem = std::strerror(errno != 0 ? errno : EACCES);
            return false;
        }
        from = &file;
    }
    bytes.resize(MostSourceBytes + 1);
    from->read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (from->bad()) {
        problem = "cannot be read";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(from->gcount()));
    return true;
}

}  // namespace

int RunImport(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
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
    const std::string& source = *request.source;
    const std::string shown = source == "-" ? "standard input" : source;
    const auto complain = [&](const std::string& file, const std::string& reason, int code) {
        err << Program << ": " << exporter::QuoteName(file) << ": " << reason << "\n";
        return code;
    };
    // The tune would take the source's place, and the source would be lost.
    if (source != "-" && exporter::SameFile(source, *request.output)) {
        err << Program << ": " << exporter::QuoteName(*request.output) << ": that is the source itself (see '"
            << Program << " --help')\n";
        return ImportUsage;
    }
    const std::string obstacle = exporter::OutputObstacle(*request.output);
    if (!obstacle.empty()) return complain(*request.output, obstacle, ImportCannotWrite);

    std::vector<uint8_t> bytes;
    std::string problem;
    if (!ReadSource(source, in, bytes, problem)) return complain(shown, problem, ImportUnreadable);
    const ImportResult result = ImportTune(bytes, request.import);
    const std::string hint = result.hint.empty() ? "" : " (" + result.hint + ")";
    if (result.problem == ImportProblem::NotUnderstood)
        return complain(shown, result.reason + hint, ImportNotUnderstood);
    if (result.problem == ImportProblem::NothingToImport) return complain(shown, result.reason, ImportNothing);
    for (const std::string& warning : result.warnings) complain(shown, warning, ImportDone);
    if (!exporter::WriteWhole(*request.output, result.tuneFile, problem))
        return complain(*request.output, problem, ImportCannotWrite);
    return ImportDone;
}

}  // namespace importer
