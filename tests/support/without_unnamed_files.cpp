// Runs a program as on a file system without unnamed files (vfat, NFS, SMB): every open
// that asks for O_TMPFILE fails with EOPNOTSUPP, as there. The filter is inherited by the
// program and its children, and needs no privileges.
//
// Usage: without_unnamed_files PROGRAM [ARG...]
#include <fcntl.h>
#include <seccomp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) return 2;
    // O_TMPFILE is __O_TMPFILE with O_DIRECTORY; the first bit alone marks it.
    const scmp_datum_t unnamed = __O_TMPFILE;
    const bool built = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EOPNOTSUPP), SCMP_SYS(openat), 1,
                                        SCMP_A2(SCMP_CMP_MASKED_EQ, unnamed, unnamed)) == 0 &&
                       seccomp_rule_add(filter, SCMP_ACT_ERRNO(EOPNOTSUPP), SCMP_SYS(open), 1,
                                        SCMP_A1(SCMP_CMP_MASKED_EQ, unnamed, unnamed)) == 0 &&
                       seccomp_load(filter) == 0;
    seccomp_release(filter);
    if (!built) {
        std::fputs("without_unnamed_files: cannot install the filter\n", stderr);
        return 2;
    }
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
