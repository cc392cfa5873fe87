#include "platform/sound/pc_speaker_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/input/quote_name.h"

#if defined(__linux__)
#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/sound/speaker_timeline.h"
#endif

namespace pcspeaker {

namespace {

constexpr const char* PcSpeakerDevice = "/dev/input/by-path/platform-pcspkr-event-spkr";
// Names a file that stands in for the device and receives its events, for tests; the
// events are not sounded.
constexpr const char* LogSetting = "TONQUILL_SPEAKER_LOG";
// Longer names are cut in messages: a path can run to 4 KiB.
constexpr std::size_t LongestShownName = 200;

std::string LogNamed() {
    const char* log = std::getenv(LogSetting);
    return log == nullptr ? std::string() : std::string(log);
}

// The name as the messages quote names, cut at a character's start.
std::string Shown(const std::string& name) {
    if (name.size() <= LongestShownName) return shellquote::QuoteName(name);
    std::size_t cut = LongestShownName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return shellquote::QuoteName(name.substr(0, cut)) + "...";
}

void Complain(const std::string& device, const std::string& why) {
    std::fprintf(stderr, "tonquill: cannot play on the PC speaker %s: %s; playing on the sound card instead\n",
                 Shown(device).c_str(), why.c_str());
}

}  // namespace

#if defined(__linux__)

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto MinBreak =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(synth::SpeakerTimeline::MinBreakSeconds));
constexpr const char* NoTone = "it is no event device that sounds tones (EV_SND/SND_TONE)";

// Read by the signal handler too.
volatile sig_atomic_t device = -1;
bool toneOn = false;
Clock::time_point silentSince{};

// The ways out that do not pass through the program's own end: the tone is switched off
// before the signal does what it did before. One that was ignored stays ignored.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
struct sigaction previous[std::size(EndingSignals)];
bool handled[std::size(EndingSignals)];

void WriteTone(int fd, uint16_t hz) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    input_event event{};
    event.input_event_sec = now.tv_sec;
    event.input_event_usec = now.tv_nsec / 1000;
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = hz;
    // Nothing to be done about a device that stops taking events; the tone is lost.
    const ssize_t written = write(fd, &event, sizeof event);
    static_cast<void>(written);
}

void OnEndingSignal(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    if (device >= 0) WriteTone(device, 0);
    errno = saved;
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
        if (EndingSignals[i] != signal) continue;
        const struct sigaction& before = previous[i];
        if (before.sa_flags & SA_SIGINFO) {
            before.sa_sigaction(signal, info, context);
        } else if (before.sa_handler == SIG_DFL) {
            // Blocked until this handler returns, then delivered with its default action.
            ::signal(signal, SIG_DFL);
            raise(signal);
        } else if (before.sa_handler != SIG_IGN) {
            before.sa_handler(signal);
        }
    }
}

std::string Advice(int error, bool isPcSpeaker) {
    std::string why = std::strerror(error);
    if (error == EACCES || error == EPERM)
        why += " (writing to it needs membership of the input group, or a udev rule that grants it)";
    else if (error == ENOENT && isPcSpeaker)
        why += " (this machine has no PC speaker, or its pcspkr module is not loaded)";
    return why;
}

bool HasBit(const unsigned char* bits, int bit) { return (bits[bit / CHAR_BIT] >> (bit % CHAR_BIT)) & 1; }

bool SoundsTones(int fd) {
    unsigned char types[EV_MAX / CHAR_BIT + 1] = {};
    unsigned char sounds[SND_MAX / CHAR_BIT + 1] = {};
    return ioctl(fd, EVIOCGBIT(0, sizeof types), types) >= 0 && HasBit(types, EV_SND) &&
           ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), sounds) >= 0 && HasBit(sounds, SND_TONE);
}

// An event device that sounds tones, or with `log` a plain file that stands in for one;
// the descriptor, or -1 with the complaint made.
int OpenDevice(const std::string& path, bool isPcSpeaker, bool log) {
    const auto fits = [log](const struct stat& status) {
        return log ? S_ISREG(status.st_mode) : S_ISCHR(status.st_mode);
    };
    // Asked first, so that nothing else (a FIFO, a terminal) is opened at all.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !fits(status)) {
        Complain(path, log ? "it is no plain file" : NoTone);
        return -1;
    }
    // Without blocking, in case the name has come to stand for something else meanwhile.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        Complain(path, Advice(errno, isPcSpeaker));
        return -1;
    }
    if (fstat(fd, &status) != 0 || !fits(status) || (!log && !SoundsTones(fd))) {
        close(fd);
        Complain(path, log ? "it is no plain file" : NoTone);
        return -1;
    }
    return fd;
}

void HandleEndingSignals() {
    struct sigaction action = {};
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
        sigaction(EndingSignals[i], nullptr, &previous[i]);
        handled[i] = (previous[i].sa_flags & SA_SIGINFO) || previous[i].sa_handler != SIG_IGN;
        if (handled[i]) sigaction(EndingSignals[i], &action, nullptr);
    }
}

}  // namespace

bool OpenPcSpeaker(const std::string& chosen) {
    const std::string log = LogNamed();
    if (chosen.empty() && log.empty()) return false;
    const bool isPcSpeaker = log.empty() && chosen == "pcspkr";
    const int fd = !log.empty() ? OpenDevice(log, false, true)
                                : OpenDevice(isPcSpeaker ? PcSpeakerDevice : chosen, isPcSpeaker, false);
    if (fd < 0) return false;
    device = fd;
    toneOn = false;
    silentSince = Clock::time_point{};
    HandleEndingSignals();
    return true;
}

void ClosePcSpeaker() {
    if (device < 0) return;
    if (toneOn) WriteTone(device, 0);
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
        if (handled[i]) sigaction(EndingSignals[i], &previous[i], nullptr);
    close(device);
    device = -1;
    toneOn = false;
}

bool PcSpeakerOpen() { return device >= 0; }

void PcSpeakerTone(uint16_t hz) {
    if (device < 0) return;
    if (hz != 0 && !toneOn) std::this_thread::sleep_until(silentSince + MinBreak);
    WriteTone(device, hz);
    // Silence when already silent changes nothing, so a break runs from its first off.
    if (hz == 0 && toneOn) silentSince = Clock::now();
    toneOn = hz != 0;
}

#else

bool OpenPcSpeaker(const std::string& chosen) {
    const std::string log = LogNamed();
    if (chosen.empty() && log.empty()) return false;
    Complain(!log.empty() ? log : chosen == "pcspkr" ? PcSpeakerDevice : chosen, "only Linux has this speaker device");
    return false;
}

void ClosePcSpeaker() {}
bool PcSpeakerOpen() { return false; }
void PcSpeakerTone(uint16_t) {}

#endif

const SpeakerOutput DeviceOutput{
    "PC speaker device",
    [](const std::string& setting) { return !setting.empty() || !LogNamed().empty(); },
    OpenPcSpeaker,
    ClosePcSpeaker,
    [](uint16_t hz, uint16_t) { PcSpeakerTone(hz); },
    [] { PcSpeakerTone(0); },
};

}  // namespace pcspeaker
