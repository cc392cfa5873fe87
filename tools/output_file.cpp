/*
 * Checks output names and writes files through the replacement calls of atomic_replace.h, in one
 * go with WriteWhole or in steps with PendingFile: Open, write to the descriptor, Commit. When a
 * call fails, WhyNotWritable first looks for a cause that OutputObstacle can name, then falls back
 * on errno.
 */
#include "tools/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/quote_name.h"
#include "tunefile/atomic_replace.h"
#include "tunefile/file_access.h"

namespace exporter {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // Device and inode decide, so links and different spellings of a path count as one file. A
    // name that does not exist gives false.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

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
    if (!S_ISDIR(st.st_mode)) return "not a directory: " + QuoteName(directory);
    // Putting a new file in place changes the directory, so write and search permission are needed
    // there even when the old file is itself writable.
    if (access(where.c_str(), W_OK | X_OK) != 0) return "the directory is not writable";
    return {};
}

std::string WhyNotWritable(const std::string& name, int error) {
    const std::string obstacle = OutputObstacle(name);
    if (!obstacle.empty()) return obstacle;
    return error != 0 ? std::string(std::strerror(error)) : std::string("cannot be written");
}

bool WriteWhole(const std::string& name, std::span<const uint8_t> bytes, std::string& problem) {
    // Cleared so that an error left by an earlier call is not blamed; if it stays 0, the general
    // message is used.
    errno = 0;
    if (ReplaceFile(name, bytes)) return true;
    problem = WhyNotWritable(name, errno);
    return false;
}

PendingFile::~PendingFile() { AbandonReplacement(replacement_); }

bool PendingFile::Open(const std::string& name, std::string& problem) {
    name_ = name;
    if (name.empty() || name.find('\0') != std::string::npos) {
        problem = OutputObstacle(name);
        return false;
    }
    errno = 0;
    if (BeginReplacement(name, replacement_)) return true;
    problem = WhyNotWritable(name, errno);
    return false;
}

bool PendingFile::Commit(std::string& problem) {
    errno = 0;
    if (FinishReplacement(replacement_)) return true;
    problem = WhyNotWritable(name_, errno);
    return false;
}

}  // namespace exporter
