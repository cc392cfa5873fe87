// tonquill-export run as a program: stopped by a signal part-way through a long export,
// and its progress line on a terminal.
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
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"
#include "tools/interrupt.h"
#include "tunefile/atomic_replace.h"

namespace {

namespace fs = std::filesystem;

class ExportProgramTest : public ::testing::Test, protected testsupport::ScratchFolder {
protected:
    void SetUp() override { ASSERT_TRUE(MakeFolder("tonquill-stop-")); }
    void TearDown() override { RemoveFolder(); }

    // `slots` records of `centis` each, at rising pitches.
    std::string WriteTune(const std::string& leaf, int slots, uint16_t centis) const {
        std::string bytes = "Zel_v2";
        for (int k = 0; k < slots; ++k)
            for (uint16_t field : {centis, static_cast<uint16_t>(300 + k)}) {
                bytes += static_cast<char>(field & 0xFF);
                bytes += static_cast<char>(field >> 8);
            }
        std::ofstream(Path(leaf), std::ios::binary) << bytes;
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

INSTANTIATE_TEST_SUITE_P(
    Signals, ExportStopTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGINT ? "SIGINT" : info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
    });

// Where a file system has no unnamed files the output is written under a temporary name;
// the tool's signal handler removes it.
TEST_F(ExportProgramTest, AStopRemovesANamedUnfinishedOutputToo) {
    std::ofstream(Path("out.wav")) << "old";
    const std::map<std::string, std::string> before = Snapshot();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            exporter::StopCleanlyOnSignals();
            Replacement r;
            if (!BeginReplacement(Path("out.wav"), r, ReplacementKind::Named)) _exit(1);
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

// Runs the tool with stderr on a new terminal, or on a pipe.
ToolRun RunWithStderr(const std::vector<std::string>& args, bool terminal) {
    int reader = -1, writer = -1;
    if (terminal) {
        if (openpty(&reader, &writer, nullptr, nullptr, nullptr) != 0) return {-1, "no terminal"};
    } else {
        int fds[2];
        if (pipe(fds) != 0) return {-1, "no pipe"};
        reader = fds[0];
        writer = fds[1];
    }
    std::vector<std::string> argv{TONQUILL_EXPORT_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = testsupport::Spawn(argv, -1, writer);
    close(writer);
    std::string err;
    char buffer[4096];
    ssize_t n;
    // A terminal's reader gets EIO once the last writer has gone.
    while ((n = read(reader, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) err.append(buffer, static_cast<std::size_t>(n));
    close(reader);
    return {pid > 0 ? testsupport::WaitFor(pid) : -1, err};
}

// About three seconds of work: five slots of ten minutes, as FLAC.
TEST_F(ExportProgramTest, ALongExportShowsItsProgressOnATerminalOnly) {
    const std::string tune = WriteTune("song.zel", 5, 60000);
    const std::string output = Path("song.flac");
    const std::string line = "\r\x1b[Ktonquill-export: " + output + ": ";

    const ToolRun shown = RunWithStderr({"wav", tune, "-o", output}, true);
    ASSERT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0) << shown.err;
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

    for (const auto& [args, terminal] :
         {std::pair{std::vector<std::string>{"wav", "--quiet", tune, "-o", output}, true},
          std::pair{std::vector<std::string>{"wav", tune, "-q", "-o", output}, true},
          std::pair{std::vector<std::string>{"wav", tune, "-o", output}, false}}) {
        const ToolRun quiet = RunWithStderr(args, terminal);
        EXPECT_TRUE(WIFEXITED(quiet.status) && WEXITSTATUS(quiet.status) == 0) << quiet.err;
        EXPECT_EQ(quiet.err, "") << args[1] << (terminal ? " on a terminal" : " on a pipe");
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
