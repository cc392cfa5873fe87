#include "tools/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "tunefile/atomic_replace.h"

namespace exporter {

namespace {

constexpr std::size_t PathBytes = 4200;
char ownFile[PathBytes];
volatile sig_atomic_t ownFileSet = 0;

// Only what is safe in a handler: unlink and _exit.
void Stop(int signal) {
    RemoveUnfinishedReplacements();
    if (ownFileSet) unlink(ownFile);
    _exit(128 + signal);
}

}  // namespace

void StopCleanlyOnSignals() {
    struct sigaction action {};
    action.sa_handler = Stop;
    sigemptyset(&action.sa_mask);
    // One signal's clean-up is not cut short by another.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void RemoveOnSignal(const std::string& path) {
    ownFileSet = 0;
    if (path.size() >= PathBytes) return;
    std::memcpy(ownFile, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ownFileSet = 1;
}

void ForgetOnSignal() { ownFileSet = 0; }

}  // namespace exporter
