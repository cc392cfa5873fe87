#include "tools/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/files.h"

namespace exporter {

namespace {

constexpr std::size_t PathBytes = 4200;
char ownFile[PathBytes];
volatile sig_atomic_t ownFileSet = 0;
volatile sig_atomic_t progressShown = 0;

// Only what is safe in a handler: unlink, write and _exit.
void Stop(int signal) {
    files::RemoveUnfinishedReplacements();
    if (ownFileSet) unlink(ownFile);
    if (progressShown) {
        constexpr char ClearLine[] = "\r\x1b[K";
        // Best effort: the exit is the same whether or not the line could be cleared.
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, ClearLine, sizeof ClearLine - 1);
    }
    _exit(128 + signal);
}

}  // namespace

void StopCleanlyOnSignals() {
    struct sigaction action {};
    action.sa_handler = Stop;
    sigemptyset(&action.sa_mask);
    // One signal's clean-up is not cut short by another.
    for (int signal : StopSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : StopSignals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void RemoveOnSignal(const std::string& path) {
    ownFileSet = 0;
    if (path.size() >= PathBytes) return;
    std::memcpy(ownFile, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ownFileSet = 1;
}

void ForgetOnSignal() { ownFileSet = 0; }

void SetProgressLineShown(bool shown) { progressShown = shown ? 1 : 0; }

}  // namespace exporter
