// Output files that appear whole or not at all, with the reason when they cannot.
#pragma once

#include <csignal>
#include <cstdint>
#include <span>
#include <string>

namespace exporter {

// What keeps a file from being written under `name` (a directory in its place, a missing
// or write-protected directory, ...); empty when nothing does, as far as can be seen.
std::string OutputObstacle(const std::string& name);
// Why no file could be written under `name`: the obstacle, or else what `error` (the
// errno of the call that failed, 0 when there is none to go by) says.
std::string WhyNotWritable(const std::string& name, int error);

// `bytes` in the place of the file `name`, through ReplaceFile. False with `problem` said.
bool WriteWhole(const std::string& name, std::span<const uint8_t> bytes, std::string& problem);

// An output too large to hold in memory: written into a new file beside its place, which
// takes the place of `name` on Commit and is removed if it is never committed. Replaces
// what ReplaceFile would replace, and refuses what it refuses.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    bool Open(const std::string& name, std::string& problem);
    int Descriptor() const { return fd_; }
    // The file's content is complete: flush it and put it in place.
    bool Commit(std::string& problem);

private:
    void Discard();

    std::string name_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool signalSaved_ = false;
    struct sigaction previous_ {};
};

}  // namespace exporter
