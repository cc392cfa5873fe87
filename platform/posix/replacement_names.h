// The hidden name a replacement's new file has beside its target while it is written,
// ".tonquill-PID-N", shared by every backend's replacement.
#pragma once

#include <string>
#include <string_view>

namespace files {

// Names tried for a new file before giving up; others may be left by earlier runs.
constexpr int NameAttempts = 100;

// The name of this process's new file for `target`, at the given attempt.
std::string TempName(const std::string& target, int attempt);

// The process id in a name that TempName makes, or 0 for any other name.
long TempNameOwner(std::string_view leaf);

}  // namespace files
