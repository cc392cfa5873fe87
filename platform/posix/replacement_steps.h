// What every backend's replacement does alike: the hidden name its new file has beside
// the target while it is written, ".tonquill-PID-N", and dropping that file.
#pragma once

#include <string>
#include <string_view>

#include <sys/stat.h>

#include "platform/files.h"

namespace files {

// Names tried for a new file before giving up; others may be left by earlier runs.
constexpr int NameAttempts = 100;

// The name of this process's new file for `target`, at the given attempt.
std::string TempName(const std::string& target, int attempt);

// The process id in a name that TempName makes, or 0 for any other name.
long TempNameOwner(std::string_view leaf);

// Finds the file that replacing `name` replaces (SaveTarget) and puts it in r.target, with
// what stat says of it in `old` and whether it exists. False, with errno set, when it may
// not be replaced: a name holding a NUL, or a directory or device in its place, which a
// rename would swap for the new file.
bool FindTarget(const std::string& name, Replacement& r, struct stat& old, bool& exists);

// Closes the new file and removes its name, if it has one; errno stays as it was.
void DropNewFile(Replacement& r);

}  // namespace files
