// What the fuzz targets share: a check that stops the fuzzer where it fails, and a
// scratch folder of their own under TMPDIR, removed when the fuzzer ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

inline void Require(bool holds) {
    if (!holds) __builtin_trap();
}

// Made once, at the fuzzer's start.
inline std::string MakeScratchFolder() {
    static std::string folder;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tonquill-fuzz-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr);
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

}  // namespace fuzzing
