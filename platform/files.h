// Files by name, for tune files and the companions' output: reading the start of a file,
// and replacing a file whole or not at all. Each backend provides these: on a desktop and
// on the headless machine through POSIX calls (platform/posix/), in a browser over the
// page's folder kept in IndexedDB (platform/web/). A name is handed to the system
// unchanged, except that a name holding a NUL byte names no file.
//
// Replacing a file is the one way saves and exports put a file in place.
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

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace files {

enum class ReplacementKind { Unnamed, Named };

// A replacement under way, from Begin to Finish or Abandon.
struct Replacement {
    int fd = -1;         // the new file, open for reading and writing
    std::string target;  // the file replaced: through a symbolic link, the file linked to
    std::string temp;    // the new file's name while it is written, when it has one
    ReplacementKind kind = ReplacementKind::Unnamed;
    int slot = -1;  // where RemoveUnfinishedReplacements finds the name
    bool underWay = false;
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

// Reads the start of the regular file `name` into `buffer`, at most its size; the number
// of bytes read, or -1 when the name is no regular file that can be opened and read.
// Only read access is asked for, and nothing waits on a FIFO or a device. After -1, errno
// holds the system's reason, or 0 when the name is no regular file.
long ReadFileStart(const std::string& name, std::span<uint8_t> buffer);

// The file that writing `name` replaces: through a symbolic link the file linked to, so
// that the link itself stays; a link to nothing is replaced like a missing file.
std::string SaveTarget(const std::string& name);

// The directory part of a path, with its slash; empty for the current directory.
std::string DirectoryOf(const std::string& path);

}  // namespace files
