// Replacing a file whole or not at all: the one way saves and exports put a file in place.
//
// The new content goes to a file of its own in the target's directory, which takes the
// target's place only once it is complete; until then the old file stays whole. Where the
// file system has them (Linux, O_TMPFILE) that file has no name while it is written, so a
// crash, a kill or a power cut leaves nothing behind; it is named and renamed over the
// target in one step that a kill of this program cannot cut in two. Elsewhere it is a
// hidden ".tonquill-PID-N" beside the target, removed when the replacement fails; a kill
// leaves it, and the next replacement in that directory removes it (see
// BeginReplacement).
#pragma once

#include <signal.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class ReplacementKind { Unnamed, Named };

// A replacement under way, from Begin to Finish or Abandon.
struct Replacement {
    int fd = -1;         // the new file, open for reading and writing
    std::string target;  // the file replaced: through a symbolic link, the file linked to
    std::string temp;    // the new file's name while it is written, when it has one
    ReplacementKind kind = ReplacementKind::Unnamed;
    int slot = -1;  // where RemoveUnfinishedReplacements finds the name
    bool restoreSignal = false;
    struct sigaction previousSignal {};
};

// Starts replacing `name`: only a regular file that this user may write, or a missing
// one, is replaced. The new file takes the old one's owner and permissions where it can.
// First the new files that earlier replacements left in the target's directory go: those
// of this user whose process has ended and that no one holds locked.
// False, with errno set and nothing on disk changed, when it cannot start. A file system
// without unnamed files gets a named one; `kind` Named asks for that in any case.
bool BeginReplacement(const std::string& name, Replacement& r, ReplacementKind kind = ReplacementKind::Unnamed);

// The content is complete: flushes it to disk and puts it in the target's place. False,
// with errno set and the target as it was, when that fails. Either way `r` is over.
bool FinishReplacement(Replacement& r);

// Drops the new file; the target stays as it was.
void AbandonReplacement(Replacement& r);

// `bytes` in the place of `name` by the steps above.
bool ReplaceFile(const std::string& name, std::span<const uint8_t> bytes,
                 ReplacementKind kind = ReplacementKind::Unnamed);

// Whether `leaf` is the name a replacement gives its new file: ".tonquill-PID-N", PID and
// N in decimal as they are written.
bool IsReplacementTempName(std::string_view leaf);

// For a signal handler ending the program: removes the name of every new file that has
// one and is not in place yet. Safe to call from a handler.
void RemoveUnfinishedReplacements();
