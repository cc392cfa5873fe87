#include "tools/export_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "platform/ascii.h"
#include "tools/audio_export.h"
#include "tools/interrupt.h"
#include "tools/midi_export.h"
#include "tools/output_file.h"
#include "tools/progress.h"
#include "tools/recorder_run.h"
#include "tools/tune_info.h"
#include "tools/tune_input.h"
#include "tunefile/tune_file.h"

namespace exporter {

namespace {

constexpr const char* Program = "tonquill-export";

const char* const ToolHelp = R"(tonquill-export: hear, share and inspect Tonquill tunes without the recorder.

Usage:
  tonquill-export info TUNE [--json]      the tune as a table, or as JSON
  tonquill-export wav TUNE -o OUT.wav     the tune as the recorder plays it (or OUT.flac)
  tonquill-export midi TUNE -o OUT.mid    the tune as a standard MIDI file
  tonquill-export png TUNE -o OUT.png     the recorder's screen with the tune loaded
  tonquill-export help [COMMAND]          this text, or a command's own

A tune is read as the recorder loads it: the file must start with "Zel_v2", and
what follows is read as the recorder reads it.

Exit codes: 0 done, 1 the export failed, 2 bad command line (a tune too long
for a WAV file included: write FLAC), 3 the tune file cannot be read, 4 the file
is not a tune file, 5 the output cannot be written, 128 + N ended by signal N
(Ctrl+C, kill, a closed terminal). An output file appears whole or not at all.
)";

const char* const InfoHelp = R"(Usage: tonquill-export info TUNE [--json]

Lists the slots the recorder plays (0 to the event count): each slot's delay in
seconds, its frequency, the nearest note (A4 = 440 Hz, equal temperament; C4 is
middle C) and how far the frequency lies from it in cents. Then the playing
time: 3 hundredths of silence before each slot, and 3 more after the last.

  --json   the same as a JSON object: file, records, events, playing_time_s,
           playing_time_centis and slots (index, delay_s, delay_centis,
           frequency_hz, note, midi_note, cents; the last three null for a rest)
)";

const char* const WavHelp = R"(Usage: tonquill-export wav TUNE -o OUT.wav
       tonquill-export wav TUNE -o OUT.flac

Plays the tune in the recorder itself (on a machine of its own, without a window
or a sound device) and writes what its speaker sounds: the speaker's synthesiser
at 48 kHz, mono, 16-bit; a WAV file, or FLAC when OUT ends in .flac. The file
runs from the start of the playback to the end of the silence after the last
slot. A tune with nothing to play gives a file with no samples. A WAV file holds
at most about 12 hours; a longer tune is refused as a WAV (code 2), not as FLAC.
An export that takes more than a second shows how far it has come on stderr,
when stderr is a terminal.

  -o, --output OUT   the file to write (.wav or .flac)
  -q, --quiet        no progress line
)";

const char* const MidiHelp = R"(Usage: tonquill-export midi TUNE -o OUT.mid

Writes a standard MIDI file (format 0, one track, channel 1) with the recorder's
playback timing: 50 ticks to a quarter note of 0.5 s, so one tick is one
hundredth of a second. Each tone is a note at the nearest pitch with a pitch
bend for the rest; the bend range is set to +-2 semitones (RPN 0) at the start,
so the notes sound at the recorded frequencies. Rests, and the silence before
each slot, are the time between notes; a tone held for no time gives no note.
The instrument is General MIDI 81, Lead 1 (square). A tone outside MIDI's note
range is written as a rest, with a warning.

  -o, --output OUT   the file to write
)";

const char* const PngHelp = R"(Usage: tonquill-export png TUNE -o OUT.png

Starts the recorder with the tune (on a machine of its own, without a window)
and writes its main screen once start-up is over, 640x480, as a PNG picture.

  -o, --output OUT   the file to write
)";

enum class Command { Info, Wav, Midi, Png };

struct CommandSpec {
    Command command;
    const char* help;
    bool takesOutput;
};

const std::map<std::string, CommandSpec>& Commands() {
    static const std::map<std::string, CommandSpec> commands = {
        {"info", {Command::Info, InfoHelp, false}},
        {"wav", {Command::Wav, WavHelp, true}},
        {"midi", {Command::Midi, MidiHelp, true}},
        {"png", {Command::Png, PngHelp, true}},
    };
    return commands;
}

struct Request {
    std::string name;
    CommandSpec spec;
    std::optional<std::string> tune;
    std::optional<std::string> output;
    bool json = false;
    bool showProgress = false;
};

class Reporter {
public:
    Reporter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    std::ostream& Out() { return out_; }
    std::ostream& Err() { return err_; }
    int Usage(const std::string& message, const std::string& command) {
        err_ << Program << ": " << message << " (see '" << Program << " help" << (command.empty() ? "" : " ") << command
             << "')\n";
        return ExitUsage;
    }
    int File(const std::string& file, const std::string& reason, int code) {
        err_ << Program << ": " << file << ": " << reason << "\n";
        return code;
    }
    void Warn(const std::string& file, const std::string& warning) {
        err_ << Program << ": " << file << ": " << warning << "\n";
    }

private:
    std::ostream& out_;
    std::ostream& err_;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && ascii::Lower(text.substr(text.size() - end.size())) == end;
}

// An empty message when the arguments make a request.
std::string Parse(const std::vector<std::string>& args, Request& request) {
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-q" || arg == "--quiet")) {
            request.showProgress = false;
        } else if (options && arg == "--json" && request.spec.command == Command::Info) {
            request.json = true;
        } else if (options && request.spec.takesOutput && (arg == "-o" || arg == "--output")) {
            if (i + 1 == args.size()) return arg + " needs a file name";
            if (request.output) return "more than one output file";
            request.output = args[++i];
        } else if (options && request.spec.takesOutput && arg.rfind("--output=", 0) == 0) {
            if (request.output) return "more than one output file";
            request.output = arg.substr(9);
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg + " for " + request.name;
        } else if (request.tune) {
            return "more than one tune file";
        } else {
            request.tune = arg;
        }
    }
    if (!request.tune) return "no tune file given";
    if (request.spec.takesOutput && (!request.output || request.output->empty()))
        return "no output file given (-o OUT)";
    if (request.spec.command == Command::Wav && !EndsWith(*request.output, ".wav") &&
        !EndsWith(*request.output, ".flac"))
        return "the output file must end in .wav or .flac";
    return {};
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int ExportMidi(Reporter& report, const Request& request, const TuneInput& input) {
    const MidiTune midi = EncodeMidi(PlaybackSchedule(input.tune));
    if (midi.outOfRange > 0)
        report.Warn(*request.tune,
                    std::to_string(midi.outOfRange) + " tone(s) outside the MIDI note range written as rests");
    std::string problem;
    if (!WriteWhole(*request.output, midi.bytes, problem))
        return report.File(*request.output, problem, ExitCannotWrite);
    return ExitDone;
}

int ExportAudio(Reporter& report, const Request& request, const TuneInput& input) {
    const AudioFormat format = EndsWith(*request.output, ".flac") ? AudioFormat::Flac : AudioFormat::Wav;
    // Said before the tune is played, which for such a tune takes a while. The output
    // place is fine: the request is what cannot be met, and FLAC would meet it.
    if (format == AudioFormat::Wav && PlaybackSchedule(input.tune).totalCentis * AudioSampleRate / 100 > MaxWavFrames)
        return report.File(*request.output, TooLongForWav, ExitUsage);
    // Playing the tune on the headless machine takes about a fifth of the time that
    // rendering and writing it do.
    constexpr double PlayingShare = 0.2;
    Progress progress(report.Err(), request.showProgress, std::string(Program) + ": " + *request.output);
    const auto fail = [&](const std::string& file, const std::string& problem, int code) {
        progress.Clear();
        return report.File(file, problem, code);
    };
    PlaybackLog log;
    std::string problem;
    if (input.tune.NoteCount > 0 &&
        !CapturePlayback(*request.tune, input.tune, log, problem,
                         [&progress](double played) { progress.Report(played * PlayingShare); }))
        return fail(*request.tune, problem, ExitFailed);
    if (!WriteAudio(*request.output, format, log, problem,
                    [&progress](double written) { progress.Report(PlayingShare + written * (1 - PlayingShare)); }))
        return fail(*request.output, problem, ExitCannotWrite);
    return ExitDone;
}

// A private file for the picture, read back whole so that the output appears at once.
int ExportPicture(Reporter& report, const Request& request, const TuneInput& input) {
    std::error_code noTempDirectory;
    std::filesystem::path directory = std::filesystem::temp_directory_path(noTempDirectory);
    if (noTempDirectory) directory = "/tmp";
    std::string temp = (directory / "tonquill-export-XXXXXX.png").string();
    const int fd = mkstemps(temp.data(), 4);
    if (fd < 0) return report.File(temp, "cannot make a file for the picture", ExitFailed);
    close(fd);
    RemoveOnSignal(temp);
    std::string problem;
    std::vector<uint8_t> bytes;
    const bool captured = CaptureScreen(*request.tune, input.tune, temp, problem);
    if (captured) {
        std::ifstream picture(temp, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(picture), std::istreambuf_iterator<char>());
    }
    unlink(temp.c_str());
    ForgetOnSignal();
    if (!captured) return report.File(*request.tune, problem, ExitFailed);
    if (bytes.empty()) return report.File(temp, "the picture could not be read back", ExitFailed);
    if (!WriteWhole(*request.output, bytes, problem)) return report.File(*request.output, problem, ExitCannotWrite);
    return ExitDone;
}

int Export(Reporter& report, const Request& request) {
    const std::string& tune = *request.tune;
    const bool runsRecorder = request.spec.command == Command::Wav || request.spec.command == Command::Png;
    if (runsRecorder && tune.size() > MaxRecorderArgument())
        return report.Usage(tune.substr(0, 40) + "...: the recorder takes file names of at most " +
                                std::to_string(MaxRecorderArgument()) + " characters",
                            request.name);
    if (request.output) {
        if (SameFile(tune, *request.output))
            return report.Usage(*request.output + ": that is the tune file itself", request.name);
        const std::string obstacle = OutputObstacle(*request.output);
        if (!obstacle.empty()) return report.File(*request.output, obstacle, ExitCannotWrite);
    }

    const TuneInput input = ReadTune(tune);
    if (input.problem == TuneProblem::Unreadable) return report.File(tune, input.reason, ExitUnreadable);
    if (input.problem == TuneProblem::NotATune) return report.File(tune, input.reason, ExitNotATune);

    switch (request.spec.command) {
        case Command::Info:
            if (request.json)
                WriteInfoJson(report.Out(), tune, input);
            else
                WriteInfoTable(report.Out(), tune, input);
            return ExitDone;
        case Command::Wav: return ExportAudio(report, request, input);
        case Command::Midi: return ExportMidi(report, request, input);
        case Command::Png: return ExportPicture(report, request, input);
    }
    return ExitFailed;
}

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Reporter report(out, err);
    if (args.empty()) return report.Usage("no command given", "");
    const std::string& first = args[0];
    if (first == "-h" || first == "--help" || first == "help") {
        if (args.size() > 2) return report.Usage("help takes one command at most", "");
        if (args.size() == 1) {
            out << ToolHelp;
            return ExitDone;
        }
        const auto found = Commands().find(args[1]);
        if (found == Commands().end()) return report.Usage("no command called " + args[1], "");
        out << found->second.help;
        return ExitDone;
    }
    const auto found = Commands().find(first);
    if (found == Commands().end()) return report.Usage("no command called " + first, "");

    // Asking for help wins over whatever else the command line holds.
    const auto end = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), end, "-h") != end || std::find(args.begin(), end, "--help") != end) {
        out << found->second.help;
        return ExitDone;
    }
    Request request{first, found->second, {}, {}, false, errIsTerminal};
    const std::string wrong = Parse(args, request);
    if (!wrong.empty()) return report.Usage(wrong, first);
    return Export(report, request);
}

}  // namespace exporter
