// Drives tonquill-export's commands on arbitrary tune files: info as a table and as
// JSON, MIDI, a beep command line, an RTTTL ringtone, and WAV for tunes that play at most a few seconds (the WAV export
// plays the tune through the recorder in virtual time, which for a long tune takes long). The first byte picks the
// command and what is already in the output's place (nothing, an old file, a directory); the second gives the length of
// the tune file's name, which follows (any bytes but '/' and NUL, so that it stays in the scratch directory, and the
// table and the JSON show it); the rest is the tune file.
//
// Checked after every run: the exit code is one the tool documents, a written output
// starts as its format does, a failed one leaves the old file as it was, and nothing
// but the tune and the output is in the directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/files.h"
#include "tools/export_command.h"
#include "tools/import/schedule.h"
#include "tools/tune_input.h"

namespace {

namespace fs = std::filesystem;

// Longest playback the WAV export runs for.
constexpr int64_t LongestWavCentis = 500;
constexpr std::size_t LongestName = 32;

std::string scratch;

using fuzzing::Require;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The directory holds the tune and the output's place and nothing else: no temporary
// file of a replacement.
bool OnlyTheseFiles(const std::string& tune, const std::string& output) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(scratch, ignored))
        if (entry.path() != tune && entry.path() != output) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = fuzzing::MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(scratch, ignored)) fs::remove_all(entry.path(), ignored);

    const uint8_t choice = data[0];
    std::size_t at = 1;
    const std::size_t nameLength = at < size ? data[at++] % LongestName : 0;
    std::string name;
    for (; name.size() < nameLength && at < size; ++at)
        name += static_cast<char>(data[at] == '/' || data[at] == '\0' ? '_' : data[at]);
    // Not "." or "..", which name directories; not the output's names; not a name that a
    // replacement gives its new file, which the export may take for a killed one's.
    if (name.empty() || name == "." || name == ".." || name.rfind("out.", 0) == 0 || files::IsReplacementTempName(name))
        name = "t" + name;
    const std::string tune = scratch + "/" + name;
    {
        std::ofstream file(tune, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(size - at));
    }

    enum { Info, Json, Midi, Wav, Beep, Rtttl } command = static_cast<decltype(Info)>(choice % 6);
    if (command == Wav) {
        const exporter::TuneInput input = exporter::ReadTune(tune);
        if (input.problem == exporter::TuneProblem::None &&
            exporter::PlaybackSchedule(input.tune).totalCentis > LongestWavCentis)
            command = Midi;
    }
    const std::string output = scratch + (command == Wav     ? "/out.wav"
                                          : command == Beep  ? "/out.sh"
                                          : command == Rtttl ? "/out.txt"
                                                             : "/out.mid");
    const int place = choice / 6 % 3;
    const std::string old = "old output";
    if (place == 1) std::ofstream(output, std::ios::binary) << old;
    if (place == 2) fs::create_directory(output, ignored);

    std::vector<std::string> args;
    switch (command) {
        case Info: args = {"info", tune}; break;
        case Json: args = {"info", tune, "--json"}; break;
        case Midi: args = {"midi", tune, "-o", output}; break;
        case Wav: args = {"wav", tune, "-o", output}; break;
        case Beep: args = {"beep", tune, "-o", output}; break;
        case Rtttl: args = {"rtttl", tune, "-o", output}; break;
    }
    std::ostringstream out, err;
    const int code = exporter::RunExport(args, out, err);

    Require(code >= exporter::ExitDone && code <= exporter::ExitCannotWrite);
    Require(code == exporter::ExitDone || (out.str().empty() && !err.str().empty()));
    if (code == exporter::ExitDone && (command == Info || command == Json)) {
        const std::string text = out.str();
        Require(!text.empty() && text.back() == '\n');
        if (command == Json) Require(text.front() == '{' && text.find("\"slots\"") != std::string::npos);
    }
    if (code == exporter::ExitDone && command == Midi) Require(Contents(output).rfind("MThd", 0) == 0);
    if (code == exporter::ExitDone && command == Wav) Require(Contents(output).substr(8, 4) == "WAVE");
    if (code == exporter::ExitDone && command == Beep) Require(Contents(output).rfind("beep -f ", 0) == 0);
    if (code == exporter::ExitDone && command == Rtttl) Require(Contents(output).find(":d=") != std::string::npos);
    if (code != exporter::ExitDone && place == 1) Require(Contents(output) == old);
    if (place == 2) Require(fs::is_directory(output));
    Require(OnlyTheseFiles(tune, output));
    return 0;
}
