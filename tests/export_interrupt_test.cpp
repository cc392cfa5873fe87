// tonquill-export run as a program: stopped by a signal part-way through a long export,
// and its progress line on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <regex>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tune_bytes.h"
#include "tools/interrupt.h"
#include "tools/progress.h"

namespace {

namespace fs = std::filesystem;

class ExportProgramTest : public ::testing::Test, protected testsupport::ScratchFolder {
protected:
    void SetUp() override { ASSERT_TRUE(MakeFolder("tonquill-stop-")); }
    void TearDown() override { RemoveFolder(); }

    // `slots` records of `centis` each, at rising pitches.
    std::string WriteTune(const std::string& leaf, int slots, uint16_t centis) const {
        std::vector<testsupport::TuneRecord> records;
        for (int k = 0; k < slots; ++k) records.push_back({centis, static_cast<uint16_t>(300 + k)});
        std::ofstream(Path(leaf), std::ios::binary) << testsupport::TuneBytes(records);
        return Path(leaf);
    }

    // Every entry of the directory: its name, its mode and its bytes.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> seen;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
            struct stat st {};
            lstat(entry.path().c_str(), &st);
            std::ifstream in(entry.path(), std::ios::binary);
            seen[entry.path().filename().string()] =
                std::to_string(st.st_mode) + ":" +
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return seen;
    }
};

// The size of the file that `pid` is writing in `dir` without a name yet, or -1.
long long UnnamedOutputSize(pid_t pid, const fs::path& dir) {
    std::error_code none;
    const std::string prefix = dir.string() + "/#";
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", none)) {
        const std::string linked = fs::read_symlink(fd.path(), none).string();
        if (linked.rfind(prefix, 0) != 0) continue;
        struct stat st {};
        if (stat(fd.path().c_str(), &st) == 0) return st.st_size;
    }
    return -1;
}

class ExportStopTest : public ExportProgramTest, public ::testing::WithParamInterface<int> {};

// A long FLAC export over an existing file, stopped once a megabyte of it is written:
// the tool exits with 128 + the signal and the directory is as it was before, the old
// output included.
TEST_P(ExportStopTest, AnInterruptedExportLeavesTheFolderExactlyAsItWas) {
    const int signal = GetParam();
    // Ten slots of 655 s: about two hours of sound, several seconds of work.
    const std::string tune = WriteTune("long.zel", 10, 65535);
    const std::string output = Path("long.flac");
    std::ofstream(output) << "the old export";
    ASSERT_EQ(chmod(output.c_str(), 0640), 0);
    const std::map<std::string, std::string> before = Snapshot();

    const pid_t exporter = testsupport::Spawn({TONQUILL_EXPORT_PROGRAM, "wav", tune, "-o", output});
    ASSERT_GT(exporter, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long long written = -1;
    while (written < (1 << 20) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        written = UnnamedOutputSize(exporter, Folder());
    }
    kill(exporter, signal);
    const int status = testsupport::WaitFor(exporter);
    ASSERT_GE(written, 1 << 20) << "the export was stopped while its output was being written";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, ExportStopTest, ::testing::ValuesIn(exporter::StopSignals),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string("SIG") + sigabbrev_np(info.param);
                         });

// A signal that the tool's parent ignored (as `nohup` does SIGHUP, or a shell SIGINT and
// SIGQUIT for a background job) does not stop the export: it runs to its end.
TEST_F(ExportProgramTest, ASignalIgnoredAtTheStartStaysIgnored) {
    // Five minutes of sound, half a second of work.
    const std::string tune = WriteTune("song.zel", 1, 30000);
    struct Run {
        int signal;
        bool throughNohup;  // ignored by nohup(1) itself, not by this test
        pid_t pid = -1;
        std::string output;
    };
    std::vector<Run> runs;
    for (int signal : exporter::StopSignals) runs.push_back({signal, false, -1, {}});
    runs.push_back({SIGHUP, true, -1, {}});
    for (std::size_t k = 0; k < runs.size(); ++k) {
        Run& run = runs[k];
        run.output = Path("out" + std::to_string(k) + ".flac");
        std::vector<std::string> argv{TONQUILL_EXPORT_PROGRAM, "wav", tune, "-o", run.output};
        if (run.throughNohup) argv.insert(argv.begin(), "/usr/bin/nohup");
        run.pid = fork();
        ASSERT_GE(run.pid, 0);
        if (run.pid == 0) {
            if (!run.throughNohup) signal(run.signal, SIG_IGN);
            const int null = open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    // Each is signalled once its output is being written.
    std::vector<bool> signalled(runs.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::count(signalled.begin(), signalled.end(), false) > 0 && std::chrono::steady_clock::now() < deadline) {
        for (std::size_t k = 0; k < runs.size(); ++k)
            if (!signalled[k] && UnnamedOutputSize(runs[k].pid, Folder()) > 0)
                signalled[k] = kill(runs[k].pid, runs[k].signal) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::size_t k = 0; k < runs.size(); ++k)
        EXPECT_TRUE(signalled[k]) << "run " << k << " was not signalled while its output was written";
    for (Run& run : runs) {
        SCOPED_TRACE(std::string("SIG") + sigabbrev_np(run.signal) + (run.throughNohup ? " through nohup" : ""));
        const int status = testsupport::WaitFor(run.pid);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Contents(run.output).substr(0, 4), "fLaC");
        std::error_code none;
        EXPECT_GT(fs::file_size(run.output, none), 100'000u);
    }
}

// Where the file system has no unnamed files, a kill that no handler sees leaves the
// output's temporary file; the next export into that directory removes it.
TEST_F(ExportProgramTest, AKilledExportsTemporaryFileGoesWithTheNextExport) {
    const std::string tune = WriteTune("long.zel", 10, 65535);
    const std::string shortTune = WriteTune("short.zel", 2, 10);
    const pid_t exporter = testsupport::Spawn(
        {TONQUILL_WITHOUT_UNNAMED_FILES, TONQUILL_EXPORT_PROGRAM, "wav", tune, "-o", Path("long.flac")});
    ASSERT_GT(exporter, 0);
    const std::string temp = Path(".tonquill-" + std::to_string(exporter) + "-0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code none;
    while ((!fs::exists(temp) || fs::file_size(temp, none) < (1 << 20)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(exporter, SIGKILL);
    testsupport::WaitFor(exporter);
    ASSERT_EQ(Files(),
              (std::vector<std::string>{".tonquill-" + std::to_string(exporter) + "-0", "long.zel", "short.zel"}));

    const pid_t next = testsupport::Spawn(
        {TONQUILL_WITHOUT_UNNAMED_FILES, TONQUILL_EXPORT_PROGRAM, "midi", shortTune, "-o", Path("short.mid")});
    ASSERT_GT(next, 0);
    const int status = testsupport::WaitFor(next);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(Files(), (std::vector<std::string>{"long.zel", "short.mid", "short.zel"}));
}

// Where a file system has no unnamed files the output is written under a temporary name;
// the tool's signal handler removes it.
TEST_F(ExportProgramTest, AStopRemovesANamedUnfinishedOutputToo) {
    std::ofstream(Path("out.wav")) << "old";
    const std::map<std::string, std::string> before = Snapshot();
    for (int signal : exporter::StopSignals) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            exporter::StopCleanlyOnSignals();
            files::Replacement r;
            if (!files::BeginReplacement(Path("out.wav"), r, files::ReplacementKind::Named)) _exit(1);
            if (write(r.fd, "partial", 7) != 7 || fs::directory_entry(r.temp).exists() == false) _exit(2);
            raise(signal);
            _exit(3);
        }
        const int status = testsupport::WaitFor(child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(Snapshot(), before);
    }
}

struct ToolRun {
    int status;
    std::string err;
};

// Runs the tool with stderr on a new terminal, or on a pipe. With `draws`, it is held as a
// busy machine might hold it: stopped for a second and a little once its output is open
// (the progress line's clock has started by then), and for a tenth of a second and a
// little after each of its first `draws` writes to stderr, so that even a short export
// lasts long enough for the line to appear and be redrawn that often.
ToolRun RunWithStderr(const std::vector<std::string>& args, bool terminal, int draws = 0) {
    int reader = -1, writer = -1;
    if (terminal) {
        if (openpty(&reader, &writer, nullptr, nullptr, nullptr) != 0) return {-1, "no terminal"};
        // Runs on other threads spawn tools meanwhile; none of them may hold this one's ends.
        fcntl(reader, F_SETFD, FD_CLOEXEC);
        fcntl(writer, F_SETFD, FD_CLOEXEC);
    } else {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return {-1, "no pipe"};
        reader = fds[0];
        writer = fds[1];
    }
    std::vector<std::string> argv{TONQUILL_EXPORT_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // A held tool is stopped for a while. Stopped in the test's own process group, the
    // kernel would hang it up (SIGHUP) once another process's exit orphaned that group;
    // a group of its own, whose parent is in another, is never orphaned while the test runs.
    const pid_t pid = testsupport::Spawn(argv, -1, writer, draws > 0);
    close(writer);
    if (pid < 0) {
        close(reader);
        return {-1, "the tool did not start"};
    }
    const auto hold = [pid](std::chrono::milliseconds span) {
        kill(pid, SIGSTOP);
        std::this_thread::sleep_for(span);
        kill(pid, SIGCONT);
    };
    if (draws > 0) {
        const fs::path folder = fs::path(args.back()).parent_path();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (UnnamedOutputSize(pid, folder) < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        hold(std::chrono::milliseconds(1050));
    }
    std::string err;
    char buffer[4096];
    ssize_t n;
    // A terminal's reader gets EIO once the last writer has gone.
    while ((n = read(reader, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n <= 0) continue;
        err.append(buffer, static_cast<std::size_t>(n));
        if (draws-- > 0) hold(std::chrono::milliseconds(110));
    }
    close(reader);
    return {testsupport::WaitFor(pid), err};
}

// Two minutes of sound, a fraction of a second of work, held as a busy machine might hold
// it: the line shows after a second and is redrawn at most ten times a second. The quiet
// runs, held the same way, go beside the drawn one.
TEST_F(ExportProgramTest, ALongExportShowsItsProgressOnATerminalOnly) {
    const std::string tune = WriteTune("song.zel", 1, 12000);
    const std::string output = Path("song.flac");
    const std::string line = "\r\x1b[Ktonquill-export: " + output + ": ";

    struct QuietRun {
        std::vector<std::string> args;
        bool terminal;
        std::future<ToolRun> run;
    };
    std::vector<QuietRun> quiet;
    quiet.push_back({{"wav", "--quiet", tune, "-o", Path("quiet.flac")}, true, {}});
    quiet.push_back({{"wav", tune, "-q", "-o", Path("q.flac")}, true, {}});
    quiet.push_back({{"wav", tune, "-o", Path("piped.flac")}, false, {}});
    for (QuietRun& q : quiet) q.run = std::async(std::launch::async, RunWithStderr, q.args, q.terminal, 2);

    const ToolRun shown = RunWithStderr({"wav", tune, "-o", output}, true, 2);
    ASSERT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0)
        << "status " << shown.status << ": " << shown.err;
    // One line, redrawn in place with a rising percentage, and cleared at the end.
    const std::regex drawn("(\r\x1b\\[Ktonquill-export: [^\r\n]*: ([0-9]+)%)+\r\x1b\\[K");
    EXPECT_TRUE(std::regex_match(shown.err, drawn)) << shown.err;
    std::vector<int> percents;
    for (std::size_t at = shown.err.find(line); at != std::string::npos; at = shown.err.find(line, at + 1))
        percents.push_back(std::stoi(shown.err.substr(at + line.size())));
    EXPECT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(!percents.empty() && percents.back() <= 100);
    EXPECT_TRUE(fs::file_size(output) > 1'000'000);

    for (QuietRun& q : quiet) {
        const ToolRun run = q.run.get();
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << "status " << run.status << ": " << run.err;
        EXPECT_EQ(run.err, "") << q.args[1] << (q.terminal ? " on a terminal" : " on a pipe");
    }
}

// Ctrl+C during a long export on a terminal takes the progress line away too.
TEST_F(ExportProgramTest, AStopTakesTheProgressLineAway) {
    const std::string tune = WriteTune("long.zel", 10, 65535);
    int terminal = -1, writer = -1;
    ASSERT_EQ(openpty(&terminal, &writer, nullptr, nullptr, nullptr), 0);
    const pid_t exporter =
        testsupport::Spawn({TONQUILL_EXPORT_PROGRAM, "wav", tune, "-o", Path("long.flac")}, -1, writer);
    close(writer);
    ASSERT_GT(exporter, 0);
    std::string err;
    char buffer[4096];
    ssize_t n = 0;
    bool stopped = false;
    while ((n = read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) err.append(buffer, static_cast<std::size_t>(n));
        if (!stopped && err.find('%') != std::string::npos) stopped = kill(exporter, SIGINT) == 0;
    }
    close(terminal);
    const int status = testsupport::WaitFor(exporter);
    ASSERT_TRUE(stopped) << err;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    const std::string cleared = "\r\x1b[K";
    EXPECT_TRUE(err.size() > cleared.size() && err.compare(err.size() - cleared.size(), cleared.size(), cleared) == 0)
        << err;
    EXPECT_FALSE(fs::exists(Path("long.flac")));
}

// Writes to stderr, and raises a signal once a progress line has gone out whole.
class SignalOnceDrawn : public std::streambuf {
public:
    explicit SignalOnceDrawn(int signal) : signal_(signal) {}

protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        const ssize_t written = write(STDERR_FILENO, text, static_cast<std::size_t>(size));
        if (std::string_view(text, static_cast<std::size_t>(size)).find('%') != std::string_view::npos) raise(signal_);
        return written;
    }
    int overflow(int c) override {
        const char one = static_cast<char>(c);
        return c == EOF ? 0 : xsputn(&one, 1) == 1 ? c : EOF;
    }

private:
    int signal_;
};

// A stop that comes the moment a progress line has been written takes that line away:
// the line counts as shown from before it is written.
TEST_F(ExportProgramTest, AStopJustAfterTheProgressLineIsDrawnTakesItAway) {
    struct Run {
        int signal;
        pid_t pid;
        int reader;
    };
    std::vector<Run> runs;
    for (int signal : exporter::StopSignals) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(fds[1], STDERR_FILENO);
            exporter::StopCleanlyOnSignals();
            SignalOnceDrawn drawn(signal);
            std::ostream err(&drawn);
            exporter::Progress progress(err, true, "out.flac");
            // The line is first drawn after a second of work.
            for (int k = 0; k < 500; ++k) {
                progress.Report(0.15);
                usleep(10'000);
            }
            _exit(1);
        }
        close(fds[1]);
        runs.push_back({signal, child, fds[0]});
    }
    for (const Run& run : runs) {
        SCOPED_TRACE(std::string("SIG") + sigabbrev_np(run.signal));
        std::string err;
        char buffer[256];
        ssize_t n;
        while ((n = read(run.reader, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) err.append(buffer, static_cast<std::size_t>(n));
        close(run.reader);
        const int status = testsupport::WaitFor(run.pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + run.signal);
        EXPECT_EQ(err, "\r\x1b[Kout.flac: 15%\r\x1b[K");
    }
}

// A long export that fails part-way (here at a file-size limit) takes its progress line
// away before it complains, so that the complaint is a line of its own.
TEST_F(ExportProgramTest, AComplaintAfterTheProgressLineStandsOnALineOfItsOwn) {
    const std::string tune = WriteTune("song.zel", 5, 60000);
    const std::string output = Path("song.flac");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    limit.rlim_cur = 100'000'000;  // about two thirds of the file
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const ToolRun failed = RunWithStderr({"wav", tune, "-o", output}, true);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_TRUE(WIFEXITED(failed.status)) << failed.err;
    EXPECT_EQ(WEXITSTATUS(failed.status), 5);
    // The terminal turns the complaint's newline into a carriage return and a newline.
    const std::regex drawnThenCleared(
        "(\r\x1b\\[Ktonquill-export: [^\r\n]*: [0-9]+%)+\r\x1b\\[K"
        "tonquill-export: [^\r\n%]*: File too large\r\n");
    EXPECT_TRUE(std::regex_match(failed.err, drawnThenCleared)) << failed.err;
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
