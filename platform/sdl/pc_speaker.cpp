/*
 * Sends tones to an event device chosen by an environment variable, and reports on stderr when it
 * cannot be opened. On Linux the descriptor in device is the one mark of being open: tones are
 * dropped while it is -1. While it is open, handlers for the ending signals switch the tone off
 * before passing the signal on, since a tone left on could otherwise outlast the program.
 * Elsewhere opening fails and the rest does nothing.
 */
#include "platform/sdl/pc_speaker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sdl {

namespace {

constexpr const char* SpeakerVariable = "TONQUILL_SPEAKER";
constexpr const char* PcSpeakerDevice = "/dev/input/by-path/platform-pcspkr-event-spkr";

void Complain(const std::string& device, const std::string& why) {
    std::fprintf(stderr, "tonquill: cannot play on the PC speaker %s: %s; playing on the sound card instead\n",
                 device.c_str(), why.c_str());
}

}  // namespace

#if defined(__linux__)

namespace {

// Read by the signal handler too.
volatile sig_atomic_t device = -1;
bool toneOn = false;

// The ways out that do not pass through the program's own end: the tone is switched off
// before the handler that was there before goes on.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof EndingSignals / sizeof EndingSignals[0]];

// Also runs inside the signal handler, so it keeps to clock_gettime and write, which POSIX allows
// there.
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

void OnEndingSignal(int signal) {
    // errno is put back afterwards because the interrupted code may be about to read it.
    const int saved = errno;
    if (device >= 0) WriteTone(device, 0);
    errno = saved;
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
        if (EndingSignals[i] != signal) continue;
        const struct sigaction& before = previous[i];
        if (before.sa_handler == SIG_IGN) return;
        if (before.sa_handler == SIG_DFL) {
            ::signal(signal, SIG_DFL);
            // The signal is blocked while its handler runs, so this one is delivered, with the
            // default action, once the handler returns.
            raise(signal);
            return;
        }
        if (before.sa_flags & SA_SIGINFO) return;  // nothing SDL or the runtime installs
        before.sa_handler(signal);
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

}  // namespace

bool OpenPcSpeaker() {
    const char* chosen = std::getenv(SpeakerVariable);
    if (chosen == nullptr || *chosen == '\0') return false;
    const bool isPcSpeaker = std::strcmp(chosen, "pcspkr") == 0;
    const std::string path = isPcSpeaker ? PcSpeakerDevice : chosen;
    // No O_CREAT, so a mistyped path fails instead of making a file. O_APPEND keeps the events in
    // a plain file one after another.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Complain(path, Advice(errno, isPcSpeaker));
        return false;
    }
    device = fd;
    toneOn = false;
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    // The handlers found here are kept for OnEndingSignal to go on to and for ClosePcSpeaker to
    // put back.
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) sigaction(EndingSignals[i], &action, &previous[i]);
    return true;
}

void ClosePcSpeaker() {
    if (device < 0) return;
    if (toneOn) WriteTone(device, 0);
    // Before close, so that a signal in between cannot make the handler write to a closed
    // descriptor.
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) sigaction(EndingSignals[i], &previous[i], nullptr);
    close(device);
    device = -1;
    toneOn = false;
}

bool PcSpeakerOpen() { return device >= 0; }

void PcSpeakerTone(uint16_t hz) {
    if (device < 0) return;
    WriteTone(device, hz);
    toneOn = hz != 0;
}

#else

bool OpenPcSpeaker() {
    const char* chosen = std::getenv(SpeakerVariable);
    if (chosen == nullptr || *chosen == '\0') return false;
    Complain(std::strcmp(chosen, "pcspkr") == 0 ? PcSpeakerDevice : chosen, "only Linux has this speaker device");
    return false;
}

void ClosePcSpeaker() {}
bool PcSpeakerOpen() { return false; }
void PcSpeakerTone(uint16_t) {}

#endif

}  // namespace sdl
