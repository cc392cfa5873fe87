/*
 * Makes and recognises the hidden names of new files, and holds the steps around writing one.
 * FindTarget settles r.target before a file is created; DropNewFile undoes what r.fd and r.temp
 * still record. TempNameOwner has to mirror TempName, because leftover removal goes by its answer.
 */
#include "platform/posix/replacement_steps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>

#include "platform/files.h"

namespace files {

namespace {

// As std::to_string writes it: digits only, no sign, no leading zero.
template <typename Number>
bool ReadDecimal(std::string_view text, Number& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9' || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first non-digit, so "12x" fails here; overflow comes back as an error.
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string TempName(const std::string& target, int attempt) {
    return DirectoryOf(target) + ".tonquill-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

long TempNameOwner(std::string_view leaf) {
    constexpr std::string_view Prefix = ".tonquill-";
    if (!leaf.starts_with(Prefix)) return 0;
    leaf.remove_prefix(Prefix.size());
    const std::size_t dash = leaf.find('-');
    if (dash == std::string_view::npos) return 0;
    long owner = 0;
    int attempt = 0;
    // ".tonquill-812-3" gives owner 812, attempt 3; an owner beyond int could change value when
    // cast to pid_t.
    if (!ReadDecimal(leaf.substr(0, dash), owner) || owner <= 0 || owner > std::numeric_limits<int>::max() ||
        !ReadDecimal(leaf.substr(dash + 1), attempt) || attempt >= NameAttempts)
        return 0;
    return owner;
}

bool IsReplacementTempName(std::string_view leaf) { return TempNameOwner(leaf) > 0; }

bool FindTarget(const std::string& name, Replacement& r, struct stat& old, bool& exists) {
    if (name.find('\0') != std::string::npos) {
        errno = ENOENT;
        return false;
    }
    r.target = SaveTarget(name);
    // Any failure of stat counts as no file, and `old` then holds nothing to read.
    exists = stat(r.target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return true;
}

void DropNewFile(Replacement& r) {
    const int error = errno;
    if (r.fd >= 0) close(r.fd);
    r.fd = -1;
    // FinishReplacement clears r.temp after its rename, so nothing is unlinked then.
    if (!r.temp.empty()) unlink(r.temp.c_str());
    r.temp.clear();
    errno = error;
}

}  // namespace files
