#include "tools/recorder_run.h"

#include <algorithm>
#include <vector>

#include "platform/program_exit.h"
#include "platform/services.h"
#include "shell/program.h"
#include "tools/import/schedule.h"
#include "tune/note_table.h"

namespace exporter {

namespace {

using headless::Centis;

// Virtual time moves on only while the recorder waits: a rest on the clock reaches the end
// of its wait in one step, each idle poll advances time by a quantum, a clock reading by
// nothing. The quantum divides a hundredth and the clock starts on one, so every reading
// falls on that grid and each wait ends exactly on its hundredth; no error adds up. What
// the quantum sets is how long the recorder's own work between two waits takes here: a
// tone ends one quantum (0.1 ms) after its hundredth, for the key poll after each slot,
// and a tone held for no time (a Delay of 0) sounds for about three.
constexpr int64_t Quantum = 100;
static_assert(Centis(1) % Quantum == 0);

// Key presses go in on a hundredth, so playback starts on one.
constexpr int64_t KeysAt = Centis(2);
// Room after the end for the stop button's flash and the quit.
constexpr int64_t RunSlack = headless::Seconds(2);
// How often a long playback tells how far it has come.
constexpr int ProgressSteps = 200;

const std::string AltP("\0\x19", 2);
const std::string Escape("\x1b");

void StartMachine(int64_t timeLimit) {
    headless::Reset();
    headless::SetTimeOfDay(0, 0, 0, 0);
    headless::SetClockQuantum(0);
    headless::SetIdleQuantum(Quantum);
    headless::SetIdleAsAllowed(true);
    headless::SetTimeLimit(timeLimit);
}

bool LoadedAsRead(const TuneImage& tune) {
    if (NoteCount != tune.NoteCount) return false;
    return std::equal(
        std::begin(Notes), std::end(Notes), std::begin(tune.Notes),
        [](const NoteEvent& a, const NoteEvent& b) { return a.Delay == b.Delay && a.Frequency == b.Frequency; });
}

// Checked by a script call at `at`, before anything else then: a mismatch ends the run.
void CheckLoadAt(int64_t at, const TuneImage& tune, bool& loaded) {
    headless::CallAt(at, [&tune, &loaded] {
        loaded = LoadedAsRead(tune);
        if (!loaded) platform::HaltProgram(0);
    });
}

int Run(const std::string& path) {
    const char* argv[] = {"tonquill", path.c_str(), nullptr};
    return RunTonquill(2, argv);
}

bool RunEndedWell(int code, bool loaded, std::string& problem) {
    if (!loaded) {
        problem = "the recorder did not load the tune as it was read (did the file change?)";
        return false;
    }
    if (code != 0 || headless::TimedOut()) {
        problem = "the recorder's run ended with code " + std::to_string(code);
        return false;
    }
    return true;
}

// Per slot the speaker goes off for the break, then on at the slot's pitch or off for
// a rest; one more off ends the playback.
bool FollowsTheTune(const std::vector<headless::SpeakerEvent>& events, const Schedule& schedule) {
    if (events.size() != 2 * schedule.tones.size() + 1) return false;
    for (std::size_t i = 0; i < schedule.tones.size(); ++i)
        if (events[2 * i].hz != 0 || events[2 * i + 1].hz != schedule.tones[i].hz) return false;
    return events.back().hz == 0;
}

}  // namespace

std::size_t MaxRecorderArgument() { return MaxStringLength; }

bool CapturePlayback(const std::string& path, const TuneImage& tune, PlaybackLog& log, std::string& problem,
                     const std::function<void(double)>& played) {
    const Schedule schedule = PlaybackSchedule(tune);
    const int64_t quitAt = KeysAt + Centis(schedule.totalCentis + 1);
    StartMachine(quitAt + RunSlack);
    if (played)
        for (int step = 1; step <= ProgressSteps; ++step)
            headless::CallAt(KeysAt + (quitAt - KeysAt) * step / ProgressSteps,
                             [&played, step] { played(static_cast<double>(step) / ProgressSteps); });

    bool loaded = false;
    std::size_t first = 0;
    CheckLoadAt(KeysAt, tune, loaded);
    headless::CallAt(KeysAt, [&first] { first = headless::SpeakerLog().size(); });
    headless::KeysAt(KeysAt, AltP);
    // A key ends playback only once a slot is over, and the last slot is over three
    // hundredths before the end, so Escape waits for the end.
    headless::KeysAt(quitAt, Escape);
    const int code = Run(path);
    if (!RunEndedWell(code, loaded, problem)) return false;

    const std::vector<headless::SpeakerEvent>& all = headless::SpeakerLog();
    log = PlaybackLog{};
    bool toneAfterEnd = false;
    if (first < all.size()) {
        log.startMicros = all[first].micros;
        log.endMicros = log.startMicros + Centis(schedule.totalCentis);
        for (std::size_t i = first; i < all.size(); ++i) {
            if (all[i].micros < log.endMicros)
                log.events.push_back(all[i]);
            else
                toneAfterEnd = toneAfterEnd || all[i].hz != 0;
        }
    }
    if (toneAfterEnd || !FollowsTheTune(log.events, schedule)) {
        problem = "the recorder's playback did not go as expected";
        return false;
    }
    return true;
}

bool CaptureScreen(const std::string& path, const TuneImage& tune, std::vector<uint8_t>& png, std::string& problem) {
    StartMachine(KeysAt + RunSlack);
    bool loaded = false;
    bool written = false;
    CheckLoadAt(KeysAt, tune, loaded);
    headless::CallAt(KeysAt, [&png, &written] { written = headless::EncodePng(png); });
    headless::KeysAt(KeysAt, Escape);
    const int code = Run(path);
    if (!RunEndedWell(code, loaded, problem)) return false;
    if (!written) {
        problem = "the picture could not be made";
        return false;
    }
    return true;
}

}  // namespace exporter
