/*
 * Reads a tune file for export and turns a failure into a problem kind with a reason for the user;
 * the tune and its record count are filled only on success.
 */
#include "tools/tune_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files.h"

namespace exporter {

namespace {

// ReadFileStart says only that a file could not be read; this says why.
std::string WhyUnreadable(const std::string& path) {
    // Checked first, as c_str() would end the name at the NUL and stat would look at another file.
    if (path.find('\0') != std::string::npos) return "the name holds a NUL byte";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory, not a tune file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return "cannot be read";
}

}  // namespace

TuneInput ReadTune(const std::string& path) {
    TuneInput input;
    uint8_t bytes[MaxTuneFileBytes];
    const long size = files::ReadFileStart(path, bytes);
    if (size < 0) {
        input.problem = TuneProblem::Unreadable;
        input.reason = WhyUnreadable(path);
        return input;
    }
    if (!DecodeTune({bytes, static_cast<std::size_t>(size)}, FileMagic, input.tune)) {
        input.problem = TuneProblem::NotATune;
        input.reason = std::string("not a tune file (it does not start with \"") + FileMagic + "\")";
        return input;
    }
    // Rounds up so that a partial last record counts: 16 bytes less the 6 of the signature leave
    // 10, and (10 + 3) / 4 gives 3.
    input.records = (static_cast<std::size_t>(size) - FileMagicLength + TuneRecordSize - 1) / TuneRecordSize;
    return input;
}

}  // namespace exporter
