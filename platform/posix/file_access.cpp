// Reading a file's start and writing a file whole: the same on every backend, emscripten's
// C library in the page included; only how a replacement begins and ends differs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

namespace files {

namespace {

bool NamesAFile(const std::string& name) { return name.find('\0') == std::string::npos; }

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
    if (!NamesAFile(name)) {
        errno = ENOENT;
        return -1;
    }
    if (stat(name.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = 0;
        return -1;
    }
    // Non-blocking, so that a name turned into a FIFO meanwhile does not wait for a writer.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!readable) errno = 0;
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

namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& name, std::span<const uint8_t> bytes, ReplacementKind kind) {
    Replacement r;
    if (!BeginReplacement(name, r, kind)) return false;
    if (WriteAll(r.fd, bytes)) return FinishReplacement(r);
    AbandonReplacement(r);
    return false;
}

}  // namespace files
