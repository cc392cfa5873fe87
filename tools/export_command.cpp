/*
 * Turns the words of a command line into one export and an exit code. RunExport answers requests
 * for help itself; otherwise it looks the command up in Commands, lets Parse fill a Request, and
 * passes that to Export, which checks the paths, reads the tune and switches to the exporter for
 * the command. The exporters rely on what Parse has checked, above all that the optional tune and
 * output are set where they dereference them. Complaints go through a Reporter, whose Usage and
 * File hand back the exit code, so a caller can complain and return in one statement.
 */
#include "tools/export_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/backend_rules.h"
#include "platform/input/ascii.h"
#include "platform/input/quote_name.h"
#include "tools/audio_export.h"
#include "tools/beep_export.h"
#include "tools/command_options.h"
#include "tools/import/decimal.h"
#include "tools/interrupt.h"
#include "tools/midi_export.h"
#include "tools/output_file.h"
#include "tools/progress.h"
#include "tools/recorder_run.h"
#include "tools/rtttl_export.h"
#include "tools/tune_info.h"
#include "tools/tune_input.h"

namespace exporter {

// Built on the first call and kept until the program ends, so the reference stays valid. The last
// row holds text because its code is not one number: signal 2 gives 130.
const std::vector<ExitCodeRow>& ExportExitCodes() {
    static const std::vector<ExitCodeRow> table = {
        {std::to_string(ExitDone), "done", {"done"}},
        {std::to_string(ExitFailed), "the export failed", {"export", "failed"}},
        {std::to_string(ExitUsage), "bad command line", {"command line"}},
        {std::to_string(ExitUnreadable), "the tune file cannot be read", {"tune file", "cannot be read"}},
        {std::to_string(ExitNotATune), "the file is not a tune file", {"not a tune file"}},
        {std::to_string(ExitCannotWrite), "the output cannot be written", {"output", "cannot be written"}},
        {"128 + N", "ended by signal N (Ctrl+C, Ctrl+\\, kill, a closed terminal)", {"signal"}},
    };
    return table;
}

namespace {

constexpr const char* Program = "tonquill-export";

// RunExport prints ExitCodeText straight after this, so the empty line at the end of the text is
// what parts the two.
const char* const ToolHelp = R"(tonquill-export: hear, share and inspect Tonquill tunes without the recorder.

Usage:
  tonquill-export info TUNE [--json]      the tune as a table, or as JSON
  tonquill-export wav TUNE -o OUT.wav     the tune as the recorder plays it (or OUT.flac)
  tonquill-export midi TUNE -o OUT.mid    the tune as a standard MIDI file
  tonquill-export png TUNE -o OUT.png     the recorder's screen with the tune loaded
  tonquill-export beep TUNE [-o OUT]      one beep command line that plays the tune
  tonquill-export rtttl TUNE [-o OUT]     the tune as an RTTTL ringtone
  tonquill-export help [COMMAND]          this text, or a command's own

A tune is read as the recorder loads it: the file must start with "Zel_v2", and
what follows is read as the recorder reads it.

An output file appears whole or not at all. A tune too long for a WAV file is a
bad command line: write FLAC.

Options may stand before or after the tune. A value follows its option or is
joined to it (-o OUT, -oOUT, --output OUT, --output=OUT), and -- ends the
options, so a tune after it may start with a dash.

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

// The 12 hours come from the 32-bit sizes in a WAV file: 48000 samples of 2 bytes are 96000 bytes
// a second, and 4294967296 / 96000 is about 44739 s, or 12.4 hours.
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

const char* const BeepHelp = R"(Usage: tonquill-export beep TUNE [-o OUT]

Prints one command line of Linux's beep utility that plays the tune with the
recorder's timing, to the millisecond: each tone for its own delay, then as
beep's delay (-D) the silence before the next tone, that is the 3-hundredth
break before each slot and any rests. beep cannot begin with silence, so the
line starts with the first tone. A tune without a tone gives no line (code 1).

  -o, --output OUT   write the line to OUT instead of standard output
)";

// The tempo limits are written out here, while TakeOption and BeatsProblem use RtttlMostBeats; a
// change to that constant has to be carried into this text by hand.
const char* const RtttlHelp = R"(Usage: tonquill-export rtttl TUNE [-o OUT] [--bpm N]

Writes the tune as an RTTTL ringtone (name:d=N,o=N,b=N:notes), named after the
tune file. Each tone becomes its nearest note (A4 = 440 Hz); each slot's time,
with the break before the next, becomes one of RTTTL's note values (1 to 1/32,
dotted or not), a long rest several pauses. The tempo is chosen from 25 to 900
beats a minute to keep every onset closest to its place, and the values so that
the errors do not add up. The largest timing error (ms) and the largest pitch
error (cents) are reported on stderr. A tune without a tone gives none (code 1).

  -o, --output OUT   write the ringtone to OUT instead of standard output
  --bpm N            this tempo (1 to 900), not the best one
)";

// A new value needs a row in Commands and a case in Export's switch.
enum class Command { Info, Wav, Midi, Png, Beep, Rtttl };

// What sets one command apart from another. takesOutput makes OptionsOf offer -o, and needsOutput
// makes Parse insist on it. Parse tests takesOutput first, so the default true of needsOutput has
// no effect on a command without an output.
struct CommandSpec {
    Command command;
    const char* help;
    bool takesOutput;
    bool needsOutput = true;  // when it takes one; otherwise it writes to standard output
};

// Keyed by the word as typed, in lower case only. The last false in the beep and rtttl rows is
// needsOutput: their text can go to standard output instead.
const std::map<std::string, CommandSpec>& Commands() {
    static const std::map<std::string, CommandSpec> commands = {
        {"info", {Command::Info, InfoHelp, false}},       {"wav", {Command::Wav, WavHelp, true}},
        {"midi", {Command::Midi, MidiHelp, true}},        {"png", {Command::Png, PngHelp, true}},
        {"beep", {Command::Beep, BeepHelp, true, false}}, {"rtttl", {Command::Rtttl, RtttlHelp, true, false}},
    };
    return commands;
}

// One command line once read. RunExport sets name, spec and the first value of showProgress; Parse
// fills in the rest. The request is fit for Export only after Parse has returned an empty message.
struct Request {
    std::string name;
    CommandSpec spec;
    std::optional<std::string> tune;
    // Unset means standard output for beep and rtttl. An empty string, as --output= gives, is not
    // the same as unset, and Parse refuses it.
    std::optional<std::string> output;
    bool json = false;
    // Starts as whether stderr is a terminal; -q can turn it off, and no option turns it on.
    bool showProgress = false;
    // Unset leaves the choice of tempo to EncodeRtttl.
    std::optional<int> beats;
};

// Keeps references to the two streams, so both must outlive it. Results and complaints stay on
// separate streams, so a beep line or a JSON object can be piped on without messages mixed in.
class Reporter {
public:
    Reporter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    std::ostream& Out() { return out_; }
    std::ostream& Err() { return err_; }
    // With "no tune file given" and "wav" the line ends in (see 'tonquill-export help wav'). An
    // empty command drops the space before it too, so the hint then ends right after help.
    int Usage(const std::string& message, const std::string& command) {
        err_ << Program << ": " << message << " (see '" << Program << " help" << (command.empty() ? "" : " ") << command
             << "')\n";
        return ExitUsage;
    }
    // The code passes through unchanged: the caller picks it, since the same form of line serves
    // an unreadable tune, a failed export and an output that cannot be written.
    int File(const std::string& file, const std::string& reason, int code) {
        err_ << Program << ": " << shellquote::QuoteName(file) << ": " << reason << "\n";
        return code;
    }
    // Has the form of File's line but returns no code, because a warning does not change how the
    // export ends.
    void Warn(const std::string& file, const std::string& warning) {
        err_ << Program << ": " << shellquote::QuoteName(file) << ": " << warning << "\n";
    }

private:
    std::ostream& out_;
    std::ostream& err_;
};

// Only the tail of text is lowered, so end must be given in lower case: TUNE.WAV then matches
// ".wav". The length test has to come first, as the subtraction is unsigned and would wrap round
// for a shorter text, making substr throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && ascii::Lower(text.substr(text.size() - end.size())) == end;
}

// Ties the specs from OptionsOf to the cases in TakeOption. OutputOption is handled there by the
// default label, so a new id without a case of its own would have its value taken as the output
// file.
enum OptionId { OutputOption, QuietOption, JsonOption, BeatsOption };

// The options `request`'s command takes.
std::vector<options::OptionSpec> OptionsOf(const CommandSpec& spec) {
    // Each command accepts -q, though only ExportAudio looks at showProgress.
    std::vector<options::OptionSpec> specs = {{QuietOption, 'q', "quiet", false}};
    if (spec.takesOutput) specs.push_back({OutputOption, 'o', "output", true});
    if (spec.command == Command::Info) specs.push_back({JsonOption, 0, "json", false});
    if (spec.command == Command::Rtttl) specs.push_back({BeatsOption, 0, "bpm", true});
    return specs;
}

// Shared by TakeOption, for a value that is no good, and TroubleMessage, for a value that is
// missing, so both give the same words.
std::string BeatsProblem() { return "--bpm takes a tempo from 1 to " + std::to_string(RtttlMostBeats); }

// One option found; an empty message when it is good.
std::string TakeOption(const options::FoundOption& option, Request& request) {
    long beats = 0;
    switch (option.id) {
        case QuietOption: request.showProgress = false; break;
        case JsonOption: request.json = true; break;
        case BeatsOption:
            // ReadWhole takes digits only and at most 9 of them, so -5 and 90.5 fail there, while
            // 0 and anything above RtttlMostBeats fail the range. The range test also keeps the
            // cast to int below from losing anything.
            if (!importer::ReadWhole(option.value, beats) || beats < 1 || beats > RtttlMostBeats) return BeatsProblem();
            request.beats = static_cast<int>(beats);
            break;
        default:
            // A second output is refused, not taken in place of the first. The other options may
            // be repeated, and the last --bpm then counts.
            if (request.output) return "more than one output file";
            request.output = option.value;
    }
    return {};
}

// Called only when there is trouble, so past the Unknown case an option lacks its value.
std::string TroubleMessage(const options::CommandLine& line, const Request& request) {
    if (line.trouble == options::Trouble::Unknown)
        return "unknown option " + shellquote::QuoteName(line.word) + " for " + request.name;
    // Of the options that OptionsOf offers, only --bpm and the output option take a value.
    // getopt_long accepts shortened long names, so --b and --bp have to count as --bpm here;
    // whatever is left is the output option.
    if (line.word.rfind("--b", 0) == 0) return BeatsProblem();
    return shellquote::QuoteName(line.word) + " needs a file name";
}

// An empty message when the arguments (after the command) make a request.
std::string Parse(const std::vector<std::string>& args, Request& request) {
    // The specs depend on the command, so --json after midi is an unknown option and not one that
    // is ignored.
    const options::CommandLine line = options::ReadCommandLine(args, OptionsOf(request.spec));
    if (line.trouble != options::Trouble::None) return TroubleMessage(line, request);
    // TakeOption writes into request while the options are being walked, so after a complaint the
    // request may be half filled and must not be used.
    const std::string wrong = options::TakeOptionsAndOperand(
        line, [&request](const options::FoundOption& option) { return TakeOption(option, request); },
        {"no tune file given", "more than one tune file"}, request.tune);
    if (!wrong.empty()) return wrong;
    // info passes by, as it takes no output. wav, midi and png must have a name. beep and rtttl
    // may go without one, but a name that was given and is empty is refused for them as well.
    if (request.spec.takesOutput && (request.spec.needsOutput || request.output) &&
        (!request.output || request.output->empty()))
        return "no output file given (-o OUT)";
    // output is set by now, since wav needs one and the test above returns without it. ExportAudio
    // counts on this check: it takes any name not ending in .flac for a WAV file.
    if (request.spec.command == Command::Wav && !EndsWith(*request.output, ".wav") &&
        !EndsWith(*request.output, ".flac"))
        return "the output file must end in .wav or .flac";
    return {};
}

// The whole MIDI file is made in memory before WriteWhole is called. Tones out of range bring a
// warning only, and the code is still ExitDone when the writing succeeds.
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

// Text to the output file when there is one, else to standard output.
int WriteText(Reporter& report, const Request& request, const std::string& text) {
    if (!request.output) {
        report.Out() << text;
        return ExitDone;
    }
    std::string problem;
    // The span views the characters of text as bytes without copying them, and its length leaves
    // out the terminating zero.
    if (!WriteWhole(*request.output, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), problem))
        return report.File(*request.output, problem, ExitCannotWrite);
    return ExitDone;
}

// BeepLine signals a tune without a tone by an empty line. That ends here as ExitFailed, before an
// output file is touched.
int ExportBeep(Reporter& report, const Request& request, const TuneInput& input) {
    const std::string line = BeepLine(PlaybackSchedule(input.tune));
    if (line.empty())
        return report.File(*request.tune, "no tone to play: a beep command line cannot be silent", ExitFailed);
    return WriteText(report, request, line);
}

// The ringtone is named after the tune's path without its folder and last extension:
// songs/march.v2.tune hands march.v2 to EncodeRtttl.
int ExportRtttl(Reporter& report, const Request& request, const TuneInput& input) {
    const RtttlTune rtttl =
        EncodeRtttl(PlaybackSchedule(input.tune), std::filesystem::path(*request.tune).stem().string(), request.beats);
    if (rtttl.text.empty())
        return report.File(*request.tune, "no tone to play: a ringtone cannot be silent", ExitFailed);
    const int code = WriteText(report, request, rtttl.text);
    // The figures wait until the text is out, so a failed write gives its own complaint alone.
    // They go to stderr through Warn and so never mix with a ringtone on standard output.
    if (code == ExitDone) {
        char figures[160];
        std::snprintf(figures, sizeof figures,
                      "RTTTL at b=%d: largest timing error %.0f ms, largest pitch error %.0f cents", rtttl.beats,
                      rtttl.worstTimingMillis, rtttl.worstCents);
        report.Warn(*request.tune, figures);
    }
    return code;
}

// Works in two stages that share one progress line: CapturePlayback runs the recorder and fills
// log, then WriteAudio turns log into the file. The length test before them counts frames and
// multiplies before it divides, so parts of a second are kept: 150 hundredths at 48000 Hz are 150
// * 48000 / 100 = 72000 frames.
int ExportAudio(Reporter& report, const Request& request, const TuneInput& input) {
    const AudioFormat format = EndsWith(*request.output, ".flac") ? AudioFormat::Flac : AudioFormat::Wav;
    // Said before the tune is played, which for such a tune takes a while. The output
    // place is fine: the request is what cannot be met, and FLAC would meet it.
    if (format == AudioFormat::Wav &&
        PlaybackSchedule(input.tune).totalCentis * backend_rules::SampleRate / 100 > MaxWavFrames)
        return report.File(*request.output, TooLongForWav, ExitUsage);
    // Playing the tune on the headless machine takes about a fifth of the time that
    // rendering and writing it do.
    constexpr double PlayingShare = 0.2;
    Progress progress(report.Err(), request.showProgress,
                      std::string(Program) + ": " + shellquote::QuoteName(*request.output));
    // Clears the progress line first, or the complaint would be printed on the same line behind
    // it. Both failures from here on go through this.
    const auto fail = [&](const std::string& file, const std::string& problem, int code) {
        progress.Clear();
        return report.File(file, problem, code);
    };
    PlaybackLog log;
    std::string problem;
    // With no events the recorder is not started at all: log stays empty, and WriteAudio makes a
    // file without samples from it.
    if (input.tune.NoteCount > 0 &&
        !CapturePlayback(*request.tune, input.tune, log, problem,
                         [&progress](double played) { progress.Report(played * PlayingShare); }))
        return fail(*request.tune, problem, ExitFailed);
    // Carries on where the first stage stopped: half written shows as 0.2 + 0.5 * 0.8 = 0.6, so
    // the line does not fall back between the stages.
    if (!WriteAudio(*request.output, format, log, problem,
                    [&progress](double written) { progress.Report(PlayingShare + written * (1 - PlayingShare)); }))
        return fail(*request.output, problem, ExitCannotWrite);
    return ExitDone;
}

// The picture is held in memory until it is complete. A failure of the recorder is therefore put
// down to the tune and leaves the output alone, while a failed write is put down to the output.
int ExportPicture(Reporter& report, const Request& request, const TuneInput& input) {
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!CaptureScreen(*request.tune, input.tune, bytes, problem))
        return report.File(*request.tune, problem, ExitFailed);
    if (!WriteWhole(*request.output, bytes, problem)) return report.File(*request.output, problem, ExitCannotWrite);
    return ExitDone;
}

// Needs a request that Parse has accepted, as it dereferences tune at once. The checks on the
// names and the output come before the tune is read, and all of them before the export starts.
int Export(Reporter& report, const Request& request) {
    const std::string& tune = *request.tune;
    const bool runsRecorder = request.spec.command == Command::Wav || request.spec.command == Command::Png;
    // These two commands hand the tune's name on to the recorder, which limits its length; the
    // others only read the file through ReadTune. A name of exactly the limit passes, and a longer
    // one is quoted by its first 40 characters.
    if (runsRecorder && tune.size() > MaxRecorderArgument())
        return report.Usage(shellquote::QuoteName(tune.substr(0, 40)) +
                                "...: the recorder takes file names of at most " +
                                std::to_string(MaxRecorderArgument()) + " characters",
                            request.name);
    if (request.output) {
        // Must come before any writing, since the output would replace the tune it is made from.
        if (SameFile(tune, *request.output))
            return report.Usage(shellquote::QuoteName(*request.output) + ": that is the tune file itself",
                                request.name);
        // Asked early so that a long playback is not spent on a place that cannot be written. The
        // write itself can still fail, so the exporters check its result as well.
        const std::string obstacle = OutputObstacle(*request.output);
        if (!obstacle.empty()) return report.File(*request.output, obstacle, ExitCannotWrite);
    }

    const TuneInput input = ReadTune(tune);
    // The two problems get separate codes, so a script can tell a file that cannot be read from
    // one of the wrong kind.
    if (input.problem == TuneProblem::Unreadable) return report.File(tune, input.reason, ExitUnreadable);
    if (input.problem == TuneProblem::NotATune) return report.File(tune, input.reason, ExitNotATune);

    // Without a default label, compilers can warn about a Command that has no case here.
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
        case Command::Beep: return ExportBeep(report, request, input);
        case Command::Rtttl: return ExportRtttl(report, request, input);
    }
    // Each case above returns, so this is reached only with a value that is none of the
    // enumerators.
    return ExitFailed;
}

}  // namespace

// The order of the checks matters: the help words are tried before the command table, as they are
// not in it, and help for one command comes before its options are read, so a faulty line still
// gets its help.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Reporter report(out, err);
    if (args.empty()) return report.Usage("no command given", "");
    const std::string& first = args[0];
    if (first == "-h" || first == "--help" || first == "help") {
        // Two words are the most that make sense, as in help wav; --help wav and -h wav work the
        // same way.
        if (args.size() > 2) return report.Usage("help takes one command at most", "");
        if (args.size() == 1) {
            out << ToolHelp << ExitCodeText(ExportExitCodes());
            return ExitDone;
        }
        // Commands returns the same static map on each call, so this iterator can be compared with
        // the end from another call.
        const auto found = Commands().find(args[1]);
        if (found == Commands().end()) return report.Usage("no command called " + shellquote::QuoteName(args[1]), "");
        out << found->second.help;
        return ExitDone;
    }
    const auto found = Commands().find(first);
    if (found == Commands().end()) return report.Usage("no command called " + shellquote::QuoteName(first), "");

    // Asking for help wins over whatever else the command line holds.
    const auto end = std::find(args.begin(), args.end(), "--");
    // The search stops at --, so info -- -h reads a tune called -h. Before that, the word counts
    // wherever it stands, even in the place of an option's value.
    if (std::find(args.begin(), end, "-h") != end || std::find(args.begin(), end, "--help") != end) {
        out << found->second.help;
        return ExitDone;
    }
    // The values follow the order of Request's members, so members moved there have to be moved
    // here too.
    Request request{first, found->second, {}, {}, false, errIsTerminal, {}};
    // Leaves out the first argument, which is the command itself.
    const std::string wrong = Parse({args.begin() + 1, args.end()}, request);
    if (!wrong.empty()) return report.Usage(wrong, first);
    return Export(report, request);
}

}  // namespace exporter
