// Programs of the build run as child processes, with their output where a test wants it,
// and parts of a test run in a forked child of their own.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts `argv` with stdin from /dev/null and stdout and stderr on the given descriptors
// (-1: /dev/null), in a process group of its own when `ownGroup`. Its process id, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, int out = -1, int err = -1, bool ownGroup = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// The wait status of `pid` once it has ended.
inline int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// What a forked child brought back.
template <typename Report>
struct ChildRun {
    bool reported = false;  // the child ran to its end and sent the whole report
    int signal = 0;         // the signal that ended the child; 0 when none did
    Report report{};        // all zero unless reported
};

// Runs `body` in a forked child, which an alarm ends after `seconds` of wall-clock time,
// and brings back the report it fills: plain data, sent whole through a pipe. A body that
// blocks in the system, dies of a signal or gives up the process's privileges cannot take
// the test with it.
template <typename Report>
ChildRun<Report> RunInChild(unsigned seconds, const std::function<void(Report&)>& body) {
    static_assert(std::is_trivially_copyable_v<Report>, "the report crosses the pipe as bytes");
    ChildRun<Report> run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (pid == 0) {
        close(fds[0]);
        alarm(seconds);
        Report report{};
        body(report);
        const char* at = reinterpret_cast<const char*>(&report);
        for (std::size_t left = sizeof report; left > 0;) {
            const ssize_t n = write(fds[1], at, left);
            if (n <= 0) _exit(3);
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::size_t got = 0;
    char* at = reinterpret_cast<char*>(&run.report);
    while (got < sizeof run.report) {
        const ssize_t n = read(fds[0], at + got, sizeof run.report - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    const int status = WaitFor(pid);
    run.reported = got == sizeof run.report && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (!run.reported) run.report = Report{};
    return run;
}

}  // namespace testsupport
