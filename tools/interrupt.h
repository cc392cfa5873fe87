// An export ended by Ctrl+C, Ctrl+\, `kill` or a closed terminal (SIGINT, SIGQUIT,
// SIGTERM, SIGHUP) leaves nothing behind: its unfinished output goes, and it exits with
// 128 + the signal.
#pragma once

#include <signal.h>

#include <string>

namespace exporter {

// The signals that stop an export cleanly.
inline constexpr int StopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Installs the handlers; for the tool's main(), not for a program that runs exports
// among other things. A signal ignored when the tool starts (`nohup`, a shell's
// background job) stays ignored.
void StopCleanlyOnSignals();

// A file of the tool's own, outside any replacement, that a signal removes too, until
// ForgetOnSignal. One at a time.
void RemoveOnSignal(const std::string& path);
void ForgetOnSignal();

// Whether a progress line stands on stderr, for a signal to take away.
void SetProgressLineShown(bool shown);

}  // namespace exporter
