// Output files that appear whole or not at all, with the reason when they cannot.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/files.h"

namespace exporter {

// What keeps a file from being written under `name` (a directory in its place, a missing
// or write-protected directory, ...); empty when nothing does, as far as can be seen.
std::string OutputObstacle(const std::string& name);
// Why no file could be written under `name`: the obstacle, or else what `error` (the
// errno of the call that failed, 0 when there is none to go by) says.
std::string WhyNotWritable(const std::string& name, int error);
// Whether the names stand for one existing file: an output that would replace its own
// source.
bool SameFile(const std::string& a, const std::string& b);

// `bytes` in the place of the file `name`, through ReplaceFile. False with `problem` said.
bool WriteWhole(const std::string& name, std::span<const uint8_t> bytes, std::string& problem);

// An output too large to hold in memory, written as a replacement of `name` (see
// BeginReplacement): it takes the place of `name` on Commit, and is dropped if it is
// never committed.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    bool Open(const std::string& name, std::string& problem);
    int Descriptor() const { return replacement_.fd; }
    // The file's content is complete: flush it and put it in place.
    bool Commit(std::string& problem);

private:
    std::string name_;
    files::Replacement replacement_;
};

}  // namespace exporter
