/*
 * Checks that replacing a file is all or nothing: the target holds its old bytes or its new ones
 * whole, and a temporary file left by a dead process goes at the next replacement. The first tests
 * call the files functions in the test process itself, with a replacement given up, a write cut
 * short by a size limit and a folder of planted leftovers. SaveKillTest instead runs the saver as
 * a separate program and kills it again and again. The fixture makes a scratch folder for each
 * test and removes it afterwards.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"
#include "tunefile/tune_format.h"

namespace {

namespace fs = std::filesystem;

class AtomicReplaceTest : public ::testing::Test, protected testsupport::ScratchFolder {
protected:
    void SetUp() override { ASSERT_TRUE(MakeFolder("tonquill-replace-")); }
    void TearDown() override { RemoveFolder(); }

    static void Write(const std::string& path, const std::string& bytes, mode_t mode) {
        // The stream is a temporary, so the file is written and closed before chmod runs. The
        // chmod makes the mode exact whatever the umask is.
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    static mode_t ModeOf(const std::string& path) {
        struct stat st {};
        // A file that cannot be examined gives 0, which matches none of the modes expected here.
        // The mask drops the file type and keeps the permission bits.
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

// A view, not a copy: the string must outlive it. A temporary made in the call's own argument
// lasts until that call returns.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

const files::ReplacementKind BothKinds[] = {files::ReplacementKind::Unnamed, files::ReplacementKind::Named};

TEST_F(AtomicReplaceTest, TheNewContentTakesThePlaceWithTheOldPermissionsAndNothingBeside) {
    // The umask belongs to the whole process, so it is fixed for the expected modes and put back
    // at the end. With 022, a file created with 0666 ends up as 0644.
    const mode_t umaskWas = umask(022);
    for (files::ReplacementKind kind : BothKinds) {
        SCOPED_TRACE(kind == files::ReplacementKind::Unnamed ? "unnamed" : "named");
        // 0640 differs from the 0644 of a new file, so a replacement that forgot the old
        // permissions would show.
        Write(Path("kept.zel"), "old", 0640);
        EXPECT_TRUE(files::ReplaceFile(Path("kept.zel"), Bytes("new content"), kind));
        EXPECT_TRUE(files::ReplaceFile(Path("made.zel"), Bytes("fresh"), kind));
        EXPECT_EQ(Contents(Path("kept.zel")), "new content");
        EXPECT_EQ(ModeOf(Path("kept.zel")), 0640u);
        EXPECT_EQ(Contents(Path("made.zel")), "fresh");
        EXPECT_EQ(ModeOf(Path("made.zel")), 0644u) << "a new file gets what the umask leaves";
        EXPECT_EQ(Files(), (std::vector<std::string>{"kept.zel", "made.zel"}));
        // The second kind must find no made.zel either, or it would replace a file instead of
        // making one.
        fs::remove(Path("made.zel"));
    }
    umask(umaskWas);
}

// While an unnamed replacement is written, the directory shows only the old file: a
// crash then leaves it as it was. A named one shows its temporary file, which goes when
// the replacement is given up.
TEST_F(AtomicReplaceTest, AReplacementUnderWayIsSeenOnlyWhenItIsNamed) {
    Write(Path("t.zel"), "old", 0644);
    for (files::ReplacementKind kind : BothKinds) {
        files::Replacement r;
        ASSERT_TRUE(files::BeginReplacement(Path("t.zel"), r, kind));
        ASSERT_EQ(write(r.fd, "half", 4), 4);
        // A silent change from unnamed to named would make the check below look for the wrong
        // thing.
        EXPECT_EQ(r.kind, kind);
        if (kind == files::ReplacementKind::Unnamed)
            EXPECT_EQ(Files(), std::vector<std::string>{"t.zel"});
        else
            EXPECT_EQ(Files().size(), 2u);
        files::AbandonReplacement(r);
        EXPECT_EQ(Files(), std::vector<std::string>{"t.zel"});
        EXPECT_EQ(Contents(Path("t.zel")), "old");
    }
}

TEST_F(AtomicReplaceTest, AWriteThatFailsPartWayLeavesTheOldFileAndNoOther) {
    Write(Path("t.zel"), "old", 0644);
    const std::string big(100'000, 'x');
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (files::ReplacementKind kind : BothKinds) {
        struct rlimit limit = saved;
        // Just the soft limit is lowered, because a process without privileges could not raise the
        // hard one again. Of the 100,000 bytes at most 4096 fit into a file.
        limit.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool replaced = files::ReplaceFile(Path("t.zel"), Bytes(big), kind);
        // The limit is lifted before the results are judged, since it would also bind files that
        // the test framework writes.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_FALSE(replaced);
        EXPECT_EQ(Contents(Path("t.zel")), "old");
        EXPECT_EQ(Files(), std::vector<std::string>{"t.zel"});
    }
}

// Makes a tune whose note k holds first + k and 100 + first + k: for first 1000, note 0 is {1000,
// 1100} and note 1 is {1001, 1101}. Tunes with different starts differ in every note, so a mixture
// of two cannot pass for either. The count may not exceed MaxNoteIndex + 1.
std::string TuneBytes(int first, int count) {
    NoteEvent notes[MaxNoteIndex + 1] = {};
    for (int k = 0; k < count; ++k)
        notes[k] = NoteEvent{static_cast<uint16_t>(first + k), static_cast<uint16_t>(100 + first + k)};
    uint8_t bytes[MaxTuneFileBytes];
    const std::size_t size = EncodeTune(FileMagic, notes, static_cast<int16_t>(count), bytes);
    return {reinterpret_cast<const char*>(bytes), size};
}

// A process that has ended: its id is free (until the system hands it out again).
pid_t EndedProcess() {
    const pid_t child = fork();
    // _exit skips the exit handlers and buffered output that the child inherited from the test.
    if (child == 0) _exit(0);
    // An ended child keeps its id until it has been waited for.
    testsupport::WaitFor(child);
    return child;
}

// What a replacement clears away before it starts, and what it leaves alone.
TEST_F(AtomicReplaceTest, AReplacementRemovesOnlyTheLeftoversOfEndedReplacementsOfThisUser) {
    const std::string ended = std::to_string(EndedProcess());
    // The parent serves as a living process other than this one.
    const std::string living = std::to_string(getppid());
    const std::string leftover = ".tonquill-" + ended + "-";
    Write(Path("outside.zel"), "not ours", 0644);
    struct Case {
        std::string name;
        enum { File, Link, Folder, OthersFile, LockedFile } what;
        bool goes;
    };
    // A leftover's last number runs from 0 to 99 in plain digits: 99 goes, while 100 and 05 stay.
    // The process id is held to the same strictness, so a leading zero, a sign or a number too
    // large for an id keeps the file. Links and folders stay even under a fitting name.
    const Case cases[] = {
        {leftover + "0", Case::File, true},
        {leftover + "99", Case::File, true},
        {".tonquill-" + living + "-0", Case::File, false},
        {".tonquill-" + std::to_string(getpid()) + "-0", Case::File, false},
        {leftover + "1", Case::Link, false},
        {leftover + "2", Case::Folder, false},
        {leftover + "3", Case::OthersFile, false},
        {leftover + "4", Case::LockedFile, false},
        // Only named like one.
        {leftover + "100", Case::File, false},
        {leftover + "05", Case::File, false},
        {leftover + "5.bak", Case::File, false},
        {leftover + "-5", Case::File, false},
        {leftover, Case::File, false},
        {".tonquill-0" + ended + "-5", Case::File, false},
        {".tonquill-+" + ended + "-5", Case::File, false},
        {".tonquill--" + ended + "-5", Case::File, false},
        {".tonquill-99999999999999999999-5", Case::File, false},
        {"tonquill-" + ended + "-5", Case::File, false},
        {".Tonquill-" + ended + "-5", Case::File, false},
    };
    std::vector<int> locks;
    std::vector<std::string> kept{"outside.zel", "t.zel"};
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        switch (c.what) {
            case Case::File: Write(path, "left", 0644); break;
            case Case::Link: ASSERT_EQ(symlink(Path("outside.zel").c_str(), path.c_str()), 0); break;
            case Case::Folder: ASSERT_TRUE(fs::create_directory(path)); break;
            case Case::OthersFile:
                Write(path, "left", 0644);
                // Giving a file away takes root. Without it the file remains this user's own
                // leftover, so the loop moves on before the name can enter the list of files that
                // stay.
                if (geteuid() != 0) continue;
                ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
                break;
            case Case::LockedFile: {
                // As a writer holds it whose process id means nothing here.
                Write(path, "left", 0644);
                const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
                // The zeroed fields make the lock cover the whole file, and this kind of lock
                // requires l_pid to be 0.
                struct flock lock {};
                lock.l_type = F_WRLCK;
                // This lock belongs to the open file and not to the process, so it holds even
                // against another open in this same process, where ReplaceFile runs. Closing the
                // descriptor would release it, hence the list that keeps it open until the end.
                ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
                locks.push_back(fd);
                break;
            }
        }
        if (!c.goes) kept.push_back(c.name);
    }
    std::sort(kept.begin(), kept.end());
    // The leftovers are planted once: the first round clears them, and the second shows that what
    // stayed keeps staying.
    for (files::ReplacementKind kind : BothKinds) {
        ASSERT_TRUE(files::ReplaceFile(Path("t.zel"), Bytes("new"), kind));
        EXPECT_EQ(Files(), kept);
    }
    EXPECT_EQ(Contents(Path("outside.zel")), "not ours");
    for (int fd : locks) close(fd);
}

TEST(AtomicReplaceNameTest, OnlyTheNamesOfNewFilesAreTakenForThem) {
    EXPECT_TRUE(files::IsReplacementTempName(".tonquill-1-0"));
    EXPECT_TRUE(files::IsReplacementTempName(".tonquill-4194304-99"));
    for (const char* other : {".tonquill-0-0", ".tonquill-1-0 ", ".tonquill-1", ".tonquill-1-", ".tonquill-1-a",
                              ".tonquill-x-0", ".tonquill-1-0-0", "x.tonquill-1-0", ".tonquill-", ""})
        EXPECT_FALSE(files::IsReplacementTempName(other)) << '"' << other << '"';
}

struct KillCase {
    const char* name;
    bool unnamedFiles;   // false: as on vfat, NFS or SMB
    bool wholeGroup;     // the saver's helper processes die with it
    bool leavesNothing;  // even before the next save
};

class SaveKillTest : public AtomicReplaceTest, public ::testing::WithParamInterface<KillCase> {};

// The recorder's save, killed with SIGKILL at random moments while it saves one tune and
// another over the same file again and again: every time the file holds one of the two
// tunes whole, and once the next save has run nothing else is in the directory.
TEST_P(SaveKillTest, AKilledSaveLeavesTheOldTuneOrTheNewOneAndNoOtherFile) {
    const KillCase& c = GetParam();
    constexpr int Kills = 200;
    constexpr int Count = 600;
    const std::string tuneA = TuneBytes(1, Count);
    const std::string tuneB = TuneBytes(1000, Count);
    const std::string target = Path("song.zel");
    Write(target, tuneA, 0644);
    // The starts 1 and 1000 and the count repeat those of tuneA and tuneB above and must change
    // with them, because the file is compared with those bytes.
    std::vector<std::string> saver{TONQUILL_SAVE_LOOP, target, "1", "1000", std::to_string(Count)};
    if (!c.unnamedFiles) saver.insert(saver.begin(), TONQUILL_WITHOUT_UNNAMED_FILES);
    // Whatever the killed process leaves running becomes ours to wait for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    const unsigned seed = std::random_device{}();
    // A failure then names the seed, from which the same row of pauses can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pauseMicros(0, 4000);
    int endedOnA = 0, endedOnB = 0, leftSomething = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        // The last argument gives the saver a process group of its own, so that killing -pid
        // reaches its helpers but not the test.
        const pid_t pid = testsupport::Spawn(saver, pipeFds[1], -1, true);
        // With this end closed, a saver that dies before saying anything gives an end of file at
        // once instead of a ten-second wait.
        close(pipeFds[1]);
        ASSERT_GT(pid, 0);
        pollfd ready{pipeFds[0], POLLIN, 0};
        char said[8] = {};
        // The answer is judged only after the kill and the waiting below, so that a failed start
        // leaves no process behind.
        const bool saving = poll(&ready, 1, 10'000) == 1 && read(pipeFds[0], said, sizeof said) > 0;
        close(pipeFds[0]);
        usleep(static_cast<useconds_t>(pauseMicros(random)));
        ::kill(c.wholeGroup ? -pid : pid, SIGKILL);
        const int status = testsupport::WaitFor(pid);
        // Helpers that outlive the saver may still be at work in the folder. The loop ends when no
        // child is left, and only then is the folder looked at.
        while (waitpid(-1, nullptr, 0) > 0) {
        }
        ASSERT_TRUE(saving) << "the saver never got going";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << kill;

        const std::string now = Contents(target);
        ASSERT_TRUE(now == tuneA || now == tuneB) << "kill " << kill << ": " << now.size() << " bytes";
        (now == tuneA ? endedOnA : endedOnB) += 1;
        if (Files() != std::vector<std::string>{"song.zel"}) {
            // For the other cases a leftover is allowed, not required; the check after the loop
            // demands one only where unnamed files are lacking.
            ASSERT_FALSE(c.leavesNothing) << "kill " << kill;
            leftSomething += 1;
        }
        // Saving the same bytes again keeps the target a whole tune for the next round while
        // giving the replacement its chance to clear up.
        ASSERT_TRUE(files::ReplaceFile(target, Bytes(now), files::ReplacementKind::Named));
        ASSERT_EQ(Files(), std::vector<std::string>{"song.zel"}) << "after the save that followed kill " << kill;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    // Kills fell on saves of both tunes, not always at one point of the loop.
    EXPECT_GT(endedOnA, 0);
    EXPECT_GT(endedOnB, 0);
    // Without unnamed files most kills fall on a save that has its named new file.
    if (!c.unnamedFiles) {
        EXPECT_GT(leftSomething, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, SaveKillTest,
                         ::testing::Values(KillCase{"Saver", true, false, true},
                                           KillCase{"SaverAndHelpers", true, true, false},
                                           KillCase{"SaverWithoutUnnamedFiles", false, true, false}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
