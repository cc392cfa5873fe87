#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/posix/replacement_steps.h"

namespace files {

namespace {

// The names of new files not yet in place, for a signal handler to remove: one per
// replacement under way at the same time, which is rarely more than one.
constexpr int Slots = 4;
constexpr std::size_t SlotBytes = 4200;
char slotNames[Slots][SlotBytes];
volatile sig_atomic_t slotUsed[Slots];

int TakeSlot(const std::string& name) {
    if (name.size() >= SlotBytes) return -1;
    for (int i = 0; i < Slots; ++i) {
        if (slotUsed[i]) continue;
        std::memcpy(slotNames[i], name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slotUsed[i] = 1;
        return i;
    }
    return -1;
}

void FreeSlot(int slot) {
    if (slot >= 0) slotUsed[slot] = 0;
}

// Past a file-size limit a write then fails with EFBIG instead of ending the program:
// SIGXFSZ is ignored while any replacement is under way, and given back its handler
// when the last one ends.
int replacementsUnderWay = 0;
bool restoreSignal = false;
struct sigaction previousSignal {};

void IgnoreFileSizeSignal() {
    if (replacementsUnderWay++ > 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    restoreSignal = sigaction(SIGXFSZ, &ignore, &previousSignal) == 0;
}

void RestoreFileSizeSignal() {
    if (--replacementsUnderWay > 0) return;
    if (restoreSignal) sigaction(SIGXFSZ, &previousSignal, nullptr);
    restoreSignal = false;
}

std::string DirectoryOrDot(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    return directory.empty() ? "." : directory;
}

// Held on a new file while it is written: a process that finds the file tells from the
// lock that it is in use, where the process id in its name says nothing (a process on
// another machine sharing the directory, or in another PID namespace). Best effort.
void LockWhileWritten(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &lock);
}

// Removes `leaf` if it is the new file of a replacement that will never finish: a regular
// file of this user (not a link, nor anything only named like one), whose process has
// ended and that no one holds locked. Never this process's own.
void RemoveIfLeftover(int directory, const char* leaf, pid_t owner) {
    struct stat named;
    if (owner == getpid() || fstatat(directory, leaf, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != geteuid())
        return;
    // EPERM: the process lives, under another user.
    if (kill(owner, 0) == 0 || errno != ESRCH) return;
    const int fd = openat(directory, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        fcntl(fd, F_OFD_SETLK, &lock) == 0)
        unlinkat(directory, leaf, 0);
    close(fd);
}

// What killed replacements left in the target's directory: a kill where there are no
// unnamed files, or one that fell between naming an unnamed file and renaming it.
void RemoveLeftovers(const std::string& target) {
    const int directory = open(DirectoryOrDot(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return;
    DIR* listing = fdopendir(directory);
    if (listing == nullptr) {
        close(directory);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const pid_t owner = static_cast<pid_t>(TempNameOwner(entry->d_name));
        if (owner > 0) RemoveIfLeftover(directory, entry->d_name, owner);
    }
    closedir(listing);
}

// Unnamed files are named through /proc, which a container may lack.
bool CanNameUnnamedFiles() { return access("/proc/self/fd", X_OK) == 0; }

// A new named file beside `target`; its name goes to `r.temp` and to a slot.
int CreateNamed(Replacement& r) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        r.temp = TempName(r.target, attempt);
        r.slot = TakeSlot(r.temp);
        if (r.slot < 0) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = open(r.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            LockWhileWritten(fd);
            return fd;
        }
        const int error = errno;
        FreeSlot(r.slot);
        r.slot = -1;
        errno = error;
        if (error != EEXIST) break;
    }
    r.temp.clear();
    return -1;
}

// Best effort: a file system without owners or permissions refuses these, and the
// content matters more. A file that cannot keep the old owner does not take the old
// owner's set-id bits either.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    if (fchown(fd, old.st_uid, old.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    fchmod(fd, mode);
}

// Runs in the child of LinkIntoPlace, on the parent's memory: system calls only.
[[gnu::noinline]] int LinkAndRename(const char* fdPath, const char* temp, const char* target) {
    if (linkat(AT_FDCWD, fdPath, AT_FDCWD, temp, AT_SYMLINK_FOLLOW) != 0) return errno;
    if (rename(temp, target) == 0) return 0;
    const int error = errno;
    unlink(temp);
    return error;
}

bool SameFile(int fd, const std::string& path) {
    struct stat a, b;
    return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Names the unnamed file `fd` as `temp` and renames that over `target`: 0, or the errno
// of the step that failed. A kill of the program between the two steps would leave the
// temporary name for good, so a child process takes them while this thread waits; the
// child lives on if the program is killed, and finishes within microseconds. It starts
// with every signal blocked, so that a Ctrl+C to the whole process group spares it too.
int LinkIntoPlace(int fd, const std::string& temp, const std::string& target) {
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    const pid_t child = vfork();
    if (child == 0) _exit(LinkAndRename(fdPath.c_str(), temp.c_str(), target.c_str()));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (child < 0) return LinkAndRename(fdPath.c_str(), temp.c_str(), target.c_str());
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Where children are reaped unasked (SIGCHLD ignored) the target itself tells.
    if (waited < 0) return SameFile(fd, target) ? 0 : EIO;
    return WIFEXITED(status) ? WEXITSTATUS(status) : EIO;
}

// The renamed file is on disk only once its directory is. Best effort: by now the new
// file has taken the old one's place whatever this does.
void SyncDirectory(const std::string& target) {
    const int fd = open(DirectoryOrDot(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool PutInPlace(Replacement& r) {
    if (r.kind == ReplacementKind::Named) return rename(r.temp.c_str(), r.target.c_str()) == 0;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const int error = LinkIntoPlace(r.fd, TempName(r.target, attempt), r.target);
        if (error == 0) return true;
        errno = error;
        if (error != EEXIST) return false;
    }
    return false;
}

void EndReplacement(Replacement& r) {
    const int error = errno;
    DropNewFile(r);
    FreeSlot(r.slot);
    r.slot = -1;
    if (r.underWay) RestoreFileSizeSignal();
    r.underWay = false;
    errno = error;
}

}  // namespace

bool BeginReplacement(const std::string& name, Replacement& r, ReplacementKind kind) {
    EndReplacement(r);
    struct stat old;
    bool exists = false;
    if (!FindTarget(name, r, old, exists)) return false;
    // The rename would otherwise get past a write-protected file.
    if (exists && faccessat(AT_FDCWD, r.target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    RemoveLeftovers(r.target);

    IgnoreFileSizeSignal();
    r.underWay = true;

    r.kind = ReplacementKind::Named;
    if (kind == ReplacementKind::Unnamed && CanNameUnnamedFiles()) {
        r.fd = open(DirectoryOrDot(r.target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (r.fd >= 0) r.kind = ReplacementKind::Unnamed;
        // The child that names it and renames it (LinkIntoPlace) may outlive a killed
        // program by a moment; its copy of the descriptor keeps the lock, so the name it
        // has meanwhile is not taken for a leftover.
        if (r.fd >= 0) LockWhileWritten(r.fd);
    }
    if (r.fd < 0) r.fd = CreateNamed(r);
    if (r.fd < 0) {
        EndReplacement(r);
        return false;
    }
    if (exists) KeepOwnerAndMode(r.fd, old);
    return true;
}

bool FinishReplacement(Replacement& r) {
    if (r.fd < 0) {
        errno = EBADF;
        return false;
    }
    const bool done = fsync(r.fd) == 0 && PutInPlace(r);
    if (done) {
        FreeSlot(r.slot);
        r.slot = -1;
        r.temp.clear();
        SyncDirectory(r.target);
    }
    EndReplacement(r);
    return done;
}

void AbandonReplacement(Replacement& r) { EndReplacement(r); }

void RemoveUnfinishedReplacements() {
    for (int i = 0; i < Slots; ++i)
        if (slotUsed[i]) unlink(slotNames[i]);
}

}  // namespace files
