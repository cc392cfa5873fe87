// Replacing a file in the page's tune folder. The new content is written under a hidden
// name in the page's own memory, and the rename stores it in IndexedDB in one step
// (tune_folder.js), which leaves the old file as it was when the browser refuses. The
// hidden file never reaches IndexedDB, so a closed or crashed page leaves nothing behind,
// and no signal ends the program half-way: there are no leftovers to look for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/replacement_steps.h"

namespace files {

bool BeginReplacement(const std::string& name, Replacement& r, ReplacementKind) {
    AbandonReplacement(r);
    struct stat old;
    bool exists = false;
    if (!FindTarget(name, r, old, exists)) return false;
    r.kind = ReplacementKind::Named;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        r.temp = TempName(r.target, attempt);
        r.fd = open(r.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (r.fd >= 0) return true;
        if (errno != EEXIST) break;
    }
    r.temp.clear();
    return false;
}

bool FinishReplacement(Replacement& r) {
    if (r.fd < 0) {
        errno = EBADF;
        return false;
    }
    const bool done = rename(r.temp.c_str(), r.target.c_str()) == 0;
    if (done) r.temp.clear();
    AbandonReplacement(r);
    return done;
}

void AbandonReplacement(Replacement& r) { DropNewFile(r); }

}  // namespace files
