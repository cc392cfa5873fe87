/*
 * Puts finished output in place of a named file and turns a failure into words. WriteWhole does it
 * in one call; PendingFile goes from Open, through writes to its descriptor, to Commit, and its
 * destructor abandons the replacement. The write is tried first, and only after a failure does
 * OutputObstacle inspect the path for a reason more telling than errno.
 */
#include "tools/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/input/quote_name.h"

namespace exporter {

// Compares device and inode, so hard links, symbolic links and different spellings of one path all
// match. If either name cannot be looked up, the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// The tools' own words for what a failed call says.
std::string Reason(int error) {
    switch (error) {
        case ENOSPC: return "no space left on the device";
        case EDQUOT: return "the disk quota is used up";
        case ENOTDIR: return "not a directory";
        case ENOENT: return "no such directory";
        default: return std::strerror(error);
    }
}

}  // namespace

std::string OutputObstacle(const std::string& name) {
    if (name.empty()) return "no file name";
    // c_str() would end at the NUL, and the calls below would examine a shorter name.
    if (name.find('\0') != std::string::npos) return "the name holds a NUL byte";
    struct stat st;
    // A link is written through to the file it names; one that names nothing (or itself,
    // round a loop) would be replaced by the output, so it is left as it is.
    if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(name.c_str(), &st) != 0 &&
        (errno == ENOENT || errno == ELOOP))
        return "is a symbolic link that leads nowhere";
    const std::string target = files::SaveTarget(name);
    // A target that does not exist yet is no obstacle; the checks go on to its directory.
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a directory";
        if (!S_ISREG(st.st_mode)) return "not a regular file";
        if (access(target.c_str(), W_OK) != 0) return "the file is write-protected";
    }
    const std::string directory = files::DirectoryOf(target);
    const std::string where = directory.empty() ? "." : directory;
    if (stat(where.c_str(), &st) != 0) return Reason(errno);
    if (!S_ISDIR(st.st_mode)) return "not a directory: " + shellquote::QuoteName(directory);
    // Creating an entry in a directory takes both write and search permission.
    if (access(where.c_str(), W_OK | X_OK) != 0) return "the directory is not writable";
    return {};
}

std::string WhyNotWritable(const std::string& name, int error) {
    const std::string obstacle = OutputObstacle(name);
    if (!obstacle.empty()) return obstacle;
    return error != 0 ? Reason(error) : std::string("cannot be written");
}

bool WriteWhole(const std::string& name, std::span<const uint8_t> bytes, std::string& problem) {
    // Cleared so that a failure that sets no errno arrives as 0, not as a leftover from an earlier
    // call. WhyNotWritable takes the value as an argument, before its own stat calls can overwrite
    // it.
    errno = 0;
    if (files::ReplaceFile(name, bytes)) return true;
    problem = WhyNotWritable(name, errno);
    return false;
}

PendingFile::~PendingFile() { files::AbandonReplacement(replacement_); }

bool PendingFile::Open(const std::string& name, std::string& problem) {
    name_ = name;
    if (name.empty() || name.find('\0') != std::string::npos) {
        problem = OutputObstacle(name);
        return false;
    }
    errno = 0;
    if (files::BeginReplacement(name, replacement_)) return true;
    problem = WhyNotWritable(name, errno);
    return false;
}

bool PendingFile::Commit(std::string& problem) {
    errno = 0;
    if (files::FinishReplacement(replacement_)) return true;
    problem = WhyNotWritable(name_, errno);
    return false;
}

}  // namespace exporter
