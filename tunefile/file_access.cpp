#include "tunefile/file_access.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Names tried for the new file before a save gives up; others may be left by earlier runs.
constexpr int NewFileAttempts = 100;

bool NamesAFile(const std::string& name) { return name.find('\0') == std::string::npos; }

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates a new file of our own in the directory of `target`: its descriptor, with its
// name in `temp`, or -1.
int CreateBeside(const std::string& target, std::string& temp) {
    const std::string stem = DirectoryOf(target) + ".tonquill-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < NewFileAttempts; ++attempt) {
        temp = stem + std::to_string(attempt);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The renamed file is on disk only once its directory is. Best effort: by now the new
// file has taken the old one's place whatever this does.
void SyncDirectory(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    static_cast<void>(fsync(fd));
    close(fd);
}

}  // namespace

std::string SaveTarget(const std::string& name) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char* resolved = realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return name;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

long ReadFileStart(const std::string& name, std::span<uint8_t> buffer) {
    struct stat st;
    // Looked at before opening as well as after: opening a device can act on it.
    if (!NamesAFile(name) || stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    // Non-blocking, so that a name turned into a FIFO meanwhile does not wait for a writer.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::size_t got = 0;
    while (readable && got < buffer.size()) {
        const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readable = false;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    return readable ? static_cast<long>(got) : -1;
}

bool ReplaceFile(const std::string& name, std::span<const uint8_t> bytes) {
    if (!NamesAFile(name)) return false;
    const std::string target = SaveTarget(name);
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    // Only a regular file is replaced, and only one that this user may write to: the
    // rename would otherwise get past a write-protected file, or swap a device for a tune.
    if (exists && (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        return false;

    // Past a file-size limit a write then fails with EFBIG instead of ending the program.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous);

    std::string temp;
    const int fd = CreateBeside(target, temp);
    bool replaced = fd >= 0;
    if (replaced) {
        if (exists) {
            // Best effort: a file system without owners or permissions refuses these, and
            // the tune matters more.
            static_cast<void>(fchown(fd, old.st_uid, old.st_gid));
            static_cast<void>(fchmod(fd, old.st_mode & 07777));
        }
        replaced = WriteAll(fd, bytes) && fsync(fd) == 0;
        replaced = close(fd) == 0 && replaced;
        replaced = replaced && rename(temp.c_str(), target.c_str()) == 0;
        if (!replaced) unlink(temp.c_str());
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    if (replaced) SyncDirectory(target);
    return replaced;
}
