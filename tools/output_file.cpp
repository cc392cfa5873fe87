#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tunefile/file_access.h"

namespace exporter {

namespace {

constexpr int NewFileAttempts = 100;

}  // namespace

std::string OutputObstacle(const std::string& name) {
    if (name.empty()) return "no file name";
    if (name.find('\0') != std::string::npos) return "the name holds a NUL byte";
    const std::string target = SaveTarget(name);
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a directory";
        if (!S_ISREG(st.st_mode)) return "not a regular file";
        if (access(target.c_str(), W_OK) != 0) return "the file is write-protected";
    }
    const std::string directory = DirectoryOf(target);
    const std::string where = directory.empty() ? "." : directory;
    if (stat(where.c_str(), &st) != 0) return "no such directory";
    if (!S_ISDIR(st.st_mode)) return "not a directory: " + directory;
    if (access(where.c_str(), W_OK | X_OK) != 0) return "the directory is not writable";
    return {};
}

std::string WhyNotWritable(const std::string& name, int error) {
    const std::string obstacle = OutputObstacle(name);
    if (!obstacle.empty()) return obstacle;
    return error != 0 ? std::string(std::strerror(error)) : std::string("cannot be written");
}

bool WriteWhole(const std::string& name, std::span<const uint8_t> bytes, std::string& problem) {
    errno = 0;
    if (ReplaceFile(name, bytes)) return true;
    problem = WhyNotWritable(name, errno);
    return false;
}

PendingFile::~PendingFile() { Discard(); }

bool PendingFile::Open(const std::string& name, std::string& problem) {
    Discard();
    name_ = name;
    if (name.empty() || name.find('\0') != std::string::npos) {
        problem = OutputObstacle(name);
        return false;
    }
    target_ = SaveTarget(name);
    struct stat old;
    const bool exists = stat(target_.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || access(target_.c_str(), W_OK) != 0)) {
        problem = WhyNotWritable(name, 0);
        return false;
    }

    // Past a file-size limit a write then fails with EFBIG instead of ending the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    signalSaved_ = sigaction(SIGXFSZ, &ignore, &previous_) == 0;

    const std::string stem = DirectoryOf(target_) + ".tonquill-export-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < NewFileAttempts && fd_ < 0; ++attempt) {
        temp_ = stem + std::to_string(attempt);
        fd_ = open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        problem = WhyNotWritable(name, errno);
        temp_.clear();
        return false;
    }
    if (exists) {
        // Best effort, as for a saved tune: the new file keeps the old one's owner and mode.
        static_cast<void>(fchown(fd_, old.st_uid, old.st_gid));
        static_cast<void>(fchmod(fd_, old.st_mode & 07777));
    }
    return true;
}

bool PendingFile::Commit(std::string& problem) {
    errno = 0;
    bool done = fd_ >= 0 && fsync(fd_) == 0;
    if (fd_ >= 0) done = close(fd_) == 0 && done;
    fd_ = -1;
    done = done && rename(temp_.c_str(), target_.c_str()) == 0;
    if (!done) {
        problem = WhyNotWritable(name_, errno);
        Discard();
        return false;
    }
    temp_.clear();
    Discard();
    return true;
}

void PendingFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    if (signalSaved_) sigaction(SIGXFSZ, &previous_, nullptr);
    signalSaved_ = false;
}

}  // namespace exporter
