/*
 * Checks how tunes are loaded and saved by running the whole program headlessly, with calls and
 * keys scheduled at set times, then comparing screen pixels, the global tune and the bytes on
 * disk. RunLoad and RunSave set up a tune and act at 20 hundredths, grab the message box at 45 and
 * let Escape end the run at 100. What they see goes into an Outcome, which InChild brings back
 * from a child process, so that a hang, a crash or given-up privileges stay there. The tests ask
 * RanToItsEnd first and only then trust the Outcome. The round-trip and command-line tests run in
 * the test process itself.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "screen/message_box.h"
#include "screen/primitives.h"
#include "shell/shell_state.h"
#include "tests/support/child_process.h"
#include "tests/support/keys.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"
#include "tune/fill_bar.h"
#include "tune/note_table.h"
#include "tunefile/tune_file.h"
#include "tunefile/tune_format.h"

namespace {

namespace fs = std::filesystem;
using headless::Centis;
using Bytes = std::vector<uint8_t>;

// One more than the highest index, so that loops over k < Slots also reach the slot at
// MaxNoteIndex.
constexpr int Slots = MaxNoteIndex + 1;
// Wall-clock seconds a run in a child process may take before it counts as hung.
constexpr unsigned HangSeconds = 20;
// Used as both the user id and the group id in DropPrivileges.
constexpr uid_t Nobody = 65534;

// The message box, the file-name box and a row through the fill bar.
constexpr int BoxX1 = 230, BoxY1 = 200, BoxX2 = 390, BoxY2 = 230;
// Both corners belong to the box, hence the + 1 in the array sizes: 401 pixels across and 16 down.
constexpr int FieldX1 = 160, FieldY1 = 72, FieldX2 = 560, FieldY2 = 87;
// One pixel wider than the bar on either side. The fullest bar runs from 401 to 401 + 600 / 3 =
// 601, so 400 and 602 stay grey and a bar drawn one pixel too far shows.
constexpr int BarX1 = 400, BarX2 = 602, BarY = 446;

using BoxPixels = std::array<uint8_t, (BoxX2 - BoxX1 + 1) * (BoxY2 - BoxY1 + 1)>;
using FieldPixels = std::array<uint8_t, (FieldX2 - FieldX1 + 1) * (FieldY2 - FieldY1 + 1)>;
using BarPixels = std::array<uint8_t, BarX2 - BarX1 + 1>;

// Turns a capture into a fixed-size array, which can be a member of Outcome. A capture shorter
// than N leaves the rest at 0, and a longer one is cut.
template <std::size_t N>
std::array<uint8_t, N> Grab(int x1, int y1, int x2, int y2) {
    const std::vector<uint8_t> pixels = session::Capture(x1, y1, x2, y2);
    std::array<uint8_t, N> out{};
    std::copy_n(pixels.begin(), std::min(N, pixels.size()), out.begin());
    return out;
}
BoxPixels GrabBox() { return Grab<std::tuple_size_v<BoxPixels>>(BoxX1, BoxY1, BoxX2, BoxY2); }
FieldPixels GrabField() { return Grab<std::tuple_size_v<FieldPixels>>(FieldX1, FieldY1, FieldX2, FieldY2); }
BarPixels GrabBar() { return Grab<std::tuple_size_v<BarPixels>>(BarX1, BarY, BarX2, BarY); }

// The fill bar's row when the tune has `count` events: blue from 401 to 401 + count div 3
// once count is above 2, light grey elsewhere.
BarPixels BarFor(int count) {
    // Five events give 5 / 3 = 1, so 401 and 402 are blue; 450 give 401 to 551. The test for count
    // > 2 matters because counts 1 and 2 divide to 0 and would otherwise still colour 401.
    BarPixels row;
    for (int x = BarX1; x <= BarX2; ++x) row[x - BarX1] = count > 2 && x >= 401 && x <= 401 + count / 3 ? 1 : 7;
    return row;
}

// A pattern over the file-name box that no drawing makes, so that any redraw shows.
void ScribbleField() {
    // The formula must stay the same as in Scribbled, which works out the same picture without
    // drawing. A step to the right adds 3 modulo 16, so neighbouring pixels differ and a plain
    // fill cannot pass for the pattern.
    for (int y = FieldY1; y <= FieldY2; ++y)
        for (int x = FieldX1; x <= FieldX2; ++x) graph::PutPixel(x, y, static_cast<uint8_t>((x * 3 + y * 5) % 16));
}
FieldPixels Scribbled() {
    // Rows follow one another, 401 pixels each, the layout GrabField is compared in: the pixel at
    // 160, 73 is element 401.
    FieldPixels field;
    for (int y = FieldY1; y <= FieldY2; ++y)
        for (int x = FieldX1; x <= FieldX2; ++x)
            field[(y - FieldY1) * (FieldX2 - FieldX1 + 1) + x - FieldX1] = static_cast<uint8_t>((x * 3 + y * 5) % 16);
    return field;
}

// The message box showing `text`, half-way through its wait.
BoxPixels MessageBox(const std::string& text) {
    // Makes the reference picture with the same timing as RunLoad and RunSave, shown at 20 and
    // grabbed at 45, so that the pixels can be compared directly. It runs the program in the
    // calling process and resets the schedule before and after, so anything scheduled earlier is
    // lost. If the grab never happens the box comes back as zeros.
    BoxPixels box{};
    headless::Reset();
    headless::CallAt(Centis(20), [&] { ShowMessage(text); });
    headless::CallAt(Centis(45), [&] { box = GrabBox(); });
    headless::KeysAt(Centis(100), keys::Escape);
    EXPECT_EQ(session::RunProgram(), 0);
    headless::Reset();
    return box;
}

bool Same(NoteEvent a, NoteEvent b) { return a.Delay == b.Delay && a.Frequency == b.Frequency; }

// Record k of the test tunes: never 0 / 0, different from its neighbours, and with both
// bytes of each field in use, so that a byte out of place shows.
NoteEvent Record(int k) {
    // The remainder is taken before the sum, so the delay is at most 259 + 59999 = 60258 and the
    // frequency at most 365 + 2999 = 3364, both within 16 bits. Record 0 is 0x0103 / 0x016D and
    // record 1 is 0x020A / 0x0192.
    return {static_cast<uint16_t>(0x0103 + k * 263 % 60000), static_cast<uint16_t>(0x016D + k * 37 % 3000)};
}
std::vector<NoteEvent> Records(int n) {
    std::vector<NoteEvent> records;
    for (int k = 0; k < n; ++k) records.push_back(Record(k));
    return records;
}

// Builds the expected file image independently of SaveTune: the signature, then four bytes a
// record. No free slot is added, so a caller that wants one appends a 0 / 0 record. An empty
// signature gives bare records, which the 100 MB file uses for its tail.
Bytes TuneBytes(const std::vector<NoteEvent>& records, const std::string& signature = FileMagic) {
    Bytes bytes(signature.begin(), signature.end());
    for (const NoteEvent& r : records) {
        // Low byte first, spelled out by shifts so that the host's byte order plays no part:
        // record 0 becomes 03 01 6D 01.
        const uint8_t b[] = {static_cast<uint8_t>(r.Delay), static_cast<uint8_t>(r.Delay >> 8),
                             static_cast<uint8_t>(r.Frequency), static_cast<uint8_t>(r.Frequency >> 8)};
        bytes.insert(bytes.end(), std::begin(b), std::end(b));
    }
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT leaves only this function and marks the test as failed; the caller carries
    // on.
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives an empty result, the same as an empty file, so callers
// compare against contents that are not empty.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes this process has read from files so far, or -1 where the system does not say.
long BytesReadSoFar() {
    // The file holds pairs of a key and a number, which the loop reads two at a time. This
    // function's own reading is counted too, so the difference between two calls is a little more
    // than what ran between them.
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// The tune in memory before a load: every slot set, a name, the bar at its extent and
// the file-name box scribbled on, so that whatever a load changes shows.
constexpr int16_t OldCount = 450;
// With 450 events the bar ends at 551, neither empty nor full, so a load that lengthens or
// shortens it can be told apart.
constexpr char OldName[] = "old.zel";
// For the same k the delay differs from that of Record(k) in all the slots, and it is never 0, so
// a slot left over from the old tune cannot be taken for a loaded or a cleared one.
NoteEvent OldSlot(int k) { return {static_cast<uint16_t>(1000 + k), static_cast<uint16_t>(2000 + k)}; }

// What a run showed, as plain data so that it can come back from a child process.
struct Outcome {
    bool setupFailed;  // the child could not arrange what the case needs
    int exitCode;
    bool timedOut;
    // Equal when no message came up, because the first is grabbed before the load or save and the
    // second while a message would be waiting.
    BoxPixels boxBefore, boxDuring;
    FieldPixels fieldEmpty, fieldAfter;
    BarPixels barAfter;
    int hides, shows;  // cursor requests of the load or save
    int16_t count;
    std::array<NoteEvent, Slots> notes;
    // Filled by snprintf from a C string, so it always ends in a NUL and a longer name is cut.
    char fileName[MaxStringLength + 1];
    long bytesRead;  // by the load; -1 when unknown
    // The save target and its directory afterwards.
    char targetKind;  // '-' none, 'f' regular file, 'd' directory, 'p' FIFO, '?' other
    // Holds at most this many bytes of the file, while targetSize gives its full length. The
    // contents mean something only when targetKind is 'f'; otherwise targetSize is -1.
    std::array<uint8_t, MaxTuneFileBytes> target;
    long targetSize;
    char entries[1024];  // the directory's names, sorted, each followed by '/'
};

// The order matters: once setuid has given up root, the process may no longer change its groups or
// group id. There is no way back to root afterwards, so this belongs in a child. A process that is
// not root already counts as ordinary and nothing is changed.
bool DropPrivileges() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0;
}

// Runs `body` in a child process, as an ordinary user when `unprivileged` (permission
// bits do not stop root).
testsupport::ChildRun<Outcome> InChild(bool unprivileged, const std::function<void(Outcome&)>& body) {
    // When the privileges cannot be dropped the body does not run at all, and setupFailed is the
    // only field that means anything. HangSeconds bounds the child, and RanToItsEnd reads the
    // SIGALRM that ends it as a hang.
    return testsupport::RunInChild<Outcome>(HangSeconds, [&](Outcome& out) {
        if (unprivileged && !DropPrivileges())
            out.setupFailed = true;
        else
            body(out);
    });
}

::testing::AssertionResult RanToItsEnd(const testsupport::ChildRun<Outcome>& run) {
    // Asked before the general signal check, so that a hang is named as one instead of being
    // listed as death by a signal number.
    if (run.signal == SIGALRM) return ::testing::AssertionFailure() << "the run blocked";
    if (run.signal != 0) return ::testing::AssertionFailure() << "the run died of signal " << run.signal;
    if (!run.reported) return ::testing::AssertionFailure() << "the run sent nothing back";
    return ::testing::AssertionSuccess();
}

// Counts only log entries from `from` on, so cursor requests made while the program started up are
// left out. It adds to the counters, which must therefore start at zero.
void NoteCursor(std::size_t from, Outcome& out) {
    const auto& log = headless::CursorLog();
    for (std::size_t i = from; i < log.size(); ++i) ++(log[i].show ? out.shows : out.hides);
}

// A whole run in which, at 20 hundredths, the old tune is put in place and `name` is
// loaded; the message box is looked at half-way through a message's wait.
void RunLoad(const std::string& name, Outcome& out) {
    // Everything that describes the load is gathered inside the call at 20, straight after
    // LoadTune. Only the message box is grabbed later, since it has to be on the screen by then.
    headless::Reset();
    headless::SetTimeLimit(headless::Seconds(30));
    headless::CallAt(Centis(20), [&] {
        for (int k = 0; k < Slots; ++k) Notes[k] = OldSlot(k);
        NoteCount = OldCount;
        FileName = OldName;
        // Draws the box empty through the program's own routine and keeps the picture, which is
        // what a load that finds no file must leave behind. The scribble has to come after this
        // grab.
        DrawFieldBox(160, 72, 400, 14, "");
        out.fieldEmpty = GrabField();
        ScribbleField();
        // Drawn for the old count, so that a refused load can be checked against BarFor(OldCount).
        DrawExtent();
        out.boxBefore = GrabBox();
        // Taken after the drawing above, so that only requests made by LoadTune are counted.
        const std::size_t cursorFrom = headless::CursorLog().size();
        const long readBefore = BytesReadSoFar();
        LoadTune(name);
        // The second reading is taken before anything else is looked at, so that the difference
        // covers little beyond the load.
        out.bytesRead = readBefore < 0 ? -1 : BytesReadSoFar() - readBefore;
        NoteCursor(cursorFrom, out);
        out.fieldAfter = GrabField();
        out.barAfter = GrabBar();
        out.count = NoteCount;
        // Copies the whole array, the slots past the count included, so that leftovers of the old
        // tune show. It relies on Notes having no more than Slots elements.
        std::copy(std::begin(Notes), std::end(Notes), out.notes.begin());
        std::snprintf(out.fileName, sizeof out.fileName, "%s", FileName.c_str());
    });
    headless::CallAt(Centis(45), [&] { out.boxDuring = GrabBox(); });
    headless::KeysAt(Centis(100), keys::Escape);
    out.exitCode = session::RunProgram();
    out.timedOut = headless::TimedOut();
}

// What `directory` holds, sorted; nothing when it cannot be read.
std::vector<std::string> NamesIn(const std::string& directory) {
    std::vector<std::string> names;
    // With an error code the iterator of an unreadable directory is simply at its end, where the
    // form without one would throw.
    std::error_code unreadable;
    for (const fs::directory_entry& e : fs::directory_iterator(directory, unreadable))
        names.push_back(e.path().filename().string());
    // Directory order is not defined, so the names are sorted before they are compared with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

void LookAtTarget(const std::string& path, const std::string& directory, Outcome& out) {
    // lstat does not follow links, so a target that had turned into a symbolic link would show as
    // '?', not as the file it points to.
    struct stat st;
    out.targetKind = lstat(path.c_str(), &st) != 0 ? '-'
                     : S_ISREG(st.st_mode)         ? 'f'
                     : S_ISDIR(st.st_mode)         ? 'd'
                     : S_ISFIFO(st.st_mode)        ? 'p'
                                                   : '?';
    out.targetSize = -1;
    // Only a regular file is opened; reading a FIFO that has no writer would block.
    if (out.targetKind == 'f') {
        const Bytes bytes = ReadBytes(path);
        out.targetSize = static_cast<long>(bytes.size());
        std::copy_n(bytes.begin(), std::min(bytes.size(), out.target.size()), out.target.begin());
    }
    std::string joined;
    // A slash cannot occur in a file name, so it separates the names without doubt: filler and
    // t.zel give "filler/t.zel/".
    for (const std::string& n : NamesIn(directory)) joined += n + "/";
    std::snprintf(out.entries, sizeof out.entries, "%s", joined.c_str());
}

// The tune a save test writes: five events and the free slot after them.
constexpr int16_t SavedCount = 5;

// The test cases fill this by position, so the order of the fields matters. The name and the
// target differ where the name is a link or holds a NUL byte.
struct SaveCase {
    std::string label;
    std::string directory;  // where the target lies, looked at afterwards
    std::string name;       // handed to SaveTune
    std::string target;     // what must be as it was
    char kept = 'f';        // what the target is before and after: see Outcome::targetKind
    bool unprivileged = false;
    bool sizeLimit = false;              // a file-size limit smaller than the tune
    std::function<bool()> inChild = {};  // more set-up, inside the child
};

// A whole run in which, at 20 hundredths, a tune of SavedCount events is saved.
void RunSave(const SaveCase& c, Outcome& out) {
    // Runs inside the child and before the program starts, so what it sets up, such as a private
    // mount, ends with the child.
    if (c.inChild && !c.inChild()) {
        out.setupFailed = true;
        return;
    }
    headless::Reset();
    headless::SetTimeLimit(headless::Seconds(30));
    headless::CallAt(Centis(20), [&] {
        // Slot 5, the free slot, is not set here. The expected file of a successful save ends in 0
        // / 0, so the slot must still be 0 / 0 from the program's start.
        for (int k = 0; k < SavedCount; ++k) Notes[k] = Record(k);
        NoteCount = SavedCount;
        out.boxBefore = GrabBox();
        const std::size_t cursorFrom = headless::CursorLog().size();
        rlimit unlimited{};
        getrlimit(RLIMIT_FSIZE, &unlimited);
        if (c.sizeLimit) {
            rlimit small = unlimited;
            // Lower than the 6 + 4 * 6 = 30 bytes of the tune, so the write cannot finish. Only
            // the soft limit goes down, which lets an ordinary process raise it again. Writing at
            // the limit also raises SIGXFSZ, which ends a process that neither ignores nor handles
            // it; RanToItsEnd would report that.
            small.rlim_cur = 10;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        SaveTune(c.name);
        // Put back at once, so that SaveTune alone runs under the small limit. Without a size
        // limit this sets the values already in force.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        NoteCursor(cursorFrom, out);
    });
    headless::CallAt(Centis(45), [&] { out.boxDuring = GrabBox(); });
    headless::KeysAt(Centis(100), keys::Escape);
    out.exitCode = session::RunProgram();
    out.timedOut = headless::TimedOut();
    // Done in the child, because a file system mounted there in a private namespace cannot be seen
    // from the parent.
    LookAtTarget(c.target, c.directory, out);
}

class TuneFileTest : public session::SessionTest, protected testsupport::ScratchFolder {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(MakeFolder("tonquill-tunefile-"));
        dir = Folder().string();
        // An unprivileged child must reach the files inside.
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }

    void TearDown() override { RemoveFolder(); }

    std::string MakeDirectory(const std::string& leaf, mode_t mode) const {
        const std::string path = Path(leaf);
        // The umask can take bits away from mkdir's mode, so chmod sets the wanted one exactly.
        // With a umask of 022, a mode of 0777 would otherwise become 0755 and an unprivileged
        // child could not create files there.
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
        return path;
    }

    std::string dir;
};

TEST_F(TuneFileTest, ASavedTuneLoadsBackAsItWasAndSavesToTheSameBytes) {
    const std::string keyRow = "QWE1234567890-= ";
    // The small counts are the shortest tunes; the others sit around the full table. With 600
    // events the free slot is still empty; with 601 it holds the last event while the count stays
    // at 600.
    for (int events : {1, 2, 599, 600, 601}) {
        SCOPED_TRACE(std::to_string(events) + " events recorded");
        const std::string first = Path("first.zel"), second = Path("second.zel");
        headless::Reset();
        // Alt+R records a rest, event 0; the keys after it are the other events.
        headless::KeysAt(Centis(10), keys::AltR);
        const int keysPressed = events - 1;
        for (int i = 0; i < keysPressed; ++i)
            headless::KeysAt(Centis(12 + 2 * i), keyRow.substr(static_cast<std::size_t>(i) % keyRow.size(), 1));
        // Lies 52 hundredths after the last key, so that the recording is over before the tune is
        // copied. For 601 events this is 1262.
        const int64_t done = Centis(12 + 2 * keysPressed + 50);
        std::array<NoteEvent, Slots> recorded{}, loaded{};
        int16_t recordedCount = -1, loadedCount = -1;
        headless::CallAt(done, [&] {
            std::copy(std::begin(Notes), std::end(Notes), recorded.begin());
            recordedCount = NoteCount;
            SaveTune(first);
            // A different tune in memory first, so that the load has to bring everything.
            for (NoteEvent& slot : Notes) slot = NoteEvent{7, 7};
            // Differs from the recorded counts, so a load that left the count alone would be
            // noticed.
            NoteCount = 3;
            LoadTune(first);
            std::copy(std::begin(Notes), std::end(Notes), loaded.begin());
            loadedCount = NoteCount;
            SaveTune(second);
        });
        headless::KeysAt(done + Centis(10), keys::Escape);
        ASSERT_EQ(session::RunProgram(), 0);

        const int16_t count = static_cast<int16_t>(std::min(events, 600));
        EXPECT_EQ(recordedCount, count);
        EXPECT_EQ(loadedCount, count);
        const Bytes bytes = ReadBytes(first);
        // An ASSERT, because the slices below rely on the length. One event gives 6 + 4 * 2 = 14
        // bytes; 600 and 601 events both give 2410.
        ASSERT_EQ(bytes.size(), 6u + 4u * (static_cast<std::size_t>(count) + 1u));
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "Zel_v2");
        // Event 0, the rest, is 0 / 0; event 1 is the Q key's 109 Hz, event 2 W's 112 Hz.
        EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + 10), (Bytes{0, 0, 0, 0}));
        // Event k has its frequency at byte 6 + 4 * k + 2, which is 12 for event 1 and 16 for
        // event 2.
        if (events > 1) {
            EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 14), (Bytes{109, 0}));
        }
        if (events > 2) {
            EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 18), (Bytes{112, 0}));
        }
        // Below a full table the file ends with the free slot, 0 / 0; a full one ends with
        // its 601st event.
        const Bytes last(bytes.end() - 4, bytes.end());
        if (events <= 600) {
            EXPECT_EQ(last, (Bytes{0, 0, 0, 0}));
        } else {
            // The 600 keys run through the 16 characters of keyRow again and again. The last has
            // index 599 % 16 = 7, the 5 key, and the table of frequencies is asked from 1 on, so
            // for 8.
            const uint16_t hz = KeyFrequency(static_cast<int16_t>(1 + (keysPressed - 1) % keyRow.size()));
            EXPECT_EQ(Bytes(last.begin() + 2, last.end()),
                      (Bytes{static_cast<uint8_t>(hz), static_cast<uint8_t>(hz >> 8)}));
            EXPECT_NE(hz, 0);
        }
        int differing = 0;
        for (int k = 0; k < Slots; ++k) differing += !Same(recorded[k], loaded[k]);
        EXPECT_EQ(differing, 0) << "slots that did not load back as recorded";
        // The second file was written from the loaded tune, so equal bytes show that a load and a
        // save lose nothing.
        EXPECT_EQ(ReadBytes(second), bytes);
    }
}

TEST_F(TuneFileTest, AFileInTheOriginalLayoutLoadsFromTheCommandLineWithItsCount) {
    // As the original writes a tune of five events: NoteCount + 1 records, the last the
    // free slot.
    std::vector<NoteEvent> records = Records(5);
    records.push_back({0, 0});
    const std::string path = Path("original.zel");
    WriteBytes(path, TuneBytes(records));
    int16_t count = -1;
    std::array<NoteEvent, Slots> notes{};
    BarPixels bar{};
    // Starts as a value other than the expected empty name, so that the check fails if the call at
    // 60 never runs.
    std::string name = "?";
    headless::CallAt(Centis(60), [&] {
        count = NoteCount;
        std::copy(std::begin(Notes), std::end(Notes), notes.begin());
        bar = GrabBar();
        name = FileName;
    });
    headless::KeysAt(Centis(100), keys::Escape);
    ASSERT_EQ(session::RunProgram({path}), 0);
    EXPECT_EQ(count, 5);
    for (int k = 0; k < Slots; ++k) EXPECT_TRUE(Same(notes[k], k < 5 ? Record(k) : NoteEvent{0, 0})) << "slot " << k;
    EXPECT_TRUE(bar == BarFor(5));
    EXPECT_EQ(name, "") << "a load from the command line names no file";
}

TEST_F(TuneFileTest, EveryFileIsLoadedWholeOrRefusedWithoutHanging) {
    // Nothing stands for two outcomes, a tune loaded and a file refused in silence over its
    // signature; `replaced` tells them apart.
    enum class Shown { Nothing, NotFound };
    struct LoadCase {
        std::string label;
        std::string name;
        Shown shown;
        bool replaced;                 // otherwise the old tune stays
        int16_t count;                 // when replaced
        std::vector<NoteEvent> slots;  // when replaced: from slot 0 on; every later slot 0 / 0
        bool unprivileged = false;
    };
    const Bytes good = TuneBytes(Records(4));
    // If the name were cut at the NUL it would be that of good.zel, which exists and loads, so the
    // case fails for code that goes by the C string alone.
    const std::string withNul = Path("good.zel") + std::string(1, '\0') + "x";
    // Together the cases fix the count: a last record of 0 / 0 is the free slot and is not
    // counted, any other last record is, and the count stops at 600 although slot 600 is filled
    // too. The FIFO would block a plain open for want of a writer, /dev/zero has no end, and
    // /proc/self/mem opens but fails when read from its start.
    std::vector<LoadCase> cases = {
        {"missing", Path("missing.zel"), Shown::NotFound, false, 0, {}},
        {"on a missing path", Path("no/such/dir/t.zel"), Shown::NotFound, false, 0, {}},
        {"a directory", MakeDirectory("folder.zel", 0755), Shown::NotFound, false, 0, {}},
        {"a FIFO", Path("pipe.zel"), Shown::NotFound, false, 0, {}},
        {"a device that never ends", "/dev/zero", Shown::NotFound, false, 0, {}},
        {"a read error", "/proc/self/mem", Shown::NotFound, false, 0, {}},
        {"a name holding a NUL byte", withNul, Shown::NotFound, false, 0, {}},
        {"unreadable", Path("locked.zel"), Shown::NotFound, false, 0, {}, true},
        {"read-only", Path("readonly.zel"), Shown::Nothing, true, 4, Records(4), true},
        {"lower-case signature", Path("lower.zel"), Shown::Nothing, false, 0, {}},
        {"another version", Path("v3.zel"), Shown::Nothing, false, 0, {}},
        {"6 bytes", Path("six.zel"), Shown::Nothing, true, 0, {}},
        {"10 bytes", Path("ten.zel"), Shown::Nothing, true, 1, Records(1)},
        {"10 bytes, the free slot alone", Path("free.zel"), Shown::Nothing, true, 0, {}},
        {"6 + 4 * 5 + 2 bytes", Path("partial.zel"), Shown::Nothing, true, 6,
         [] {
             // Five whole records and half of a sixth: its delay, 1574, is in the file, and the
             // missing frequency counts as 0. As that is not 0 / 0, the count is 6.
             std::vector<NoteEvent> slots = Records(5);
             slots.push_back({Record(5).Delay, 0});
             return slots;
         }()},
        {"601 records", Path("full.zel"), Shown::Nothing, true, 600, Records(601)},
        {"5000 records", Path("long.zel"), Shown::Nothing, true, 600, Records(601)},
        {"100 MB", Path("huge.zel"), Shown::Nothing, true, 600, Records(601)},
    };
    // Lengths 0 to 5 stop short of the six-byte signature, so these files are refused and the old
    // tune stays.
    for (int size = 0; size < 6; ++size) {
        const std::string bytes = std::to_string(size) + " bytes";
        cases.push_back({bytes, Path("short" + std::to_string(size) + ".zel"), Shown::Nothing, false, 0, {}});
    }

    ASSERT_EQ(mkfifo(Path("pipe.zel").c_str(), 0644), 0);
    WriteBytes(Path("good.zel"), good);
    WriteBytes(Path("locked.zel"), good);
    // Mode 0 keeps out an ordinary user but not root, which is why the case runs unprivileged.
    ASSERT_EQ(chmod(Path("locked.zel").c_str(), 0), 0);
    WriteBytes(Path("readonly.zel"), TuneBytes([] {
                   std::vector<NoteEvent> r = Records(4);
                   r.push_back({0, 0});
                   return r;
               }()));
    ASSERT_EQ(chmod(Path("readonly.zel").c_str(), 0444), 0);
    WriteBytes(Path("lower.zel"), TuneBytes(Records(4), "zel_v2"));
    WriteBytes(Path("v3.zel"), TuneBytes(Records(4), "Zel_v3"));
    WriteBytes(Path("six.zel"), TuneBytes({}));
    WriteBytes(Path("ten.zel"), TuneBytes(Records(1)));
    WriteBytes(Path("free.zel"), TuneBytes({{0, 0}}));
    Bytes partial = TuneBytes(Records(6));
    // Takes the last frequency off: 6 + 4 * 6 - 2 = 28 bytes.
    partial.resize(partial.size() - 2);
    WriteBytes(Path("partial.zel"), partial);
    WriteBytes(Path("full.zel"), TuneBytes(Records(601)));
    WriteBytes(Path("long.zel"), TuneBytes(Records(5000)));
    {
        const Bytes head = TuneBytes(Records(601));
        const Bytes tail = TuneBytes({{7777, 7777}}, "");
        const off_t size = 100L * 1024 * 1024;
        const int fd = open(Path("huge.zel").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        // Growing the file this way leaves a hole that reads as zeros, so 100 MB takes hardly any
        // disk space.
        ASSERT_EQ(ftruncate(fd, size), 0);
        // The last record differs from record 600, so a load that took its final slot from the end
        // of the file would show.
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - 4), 4);
        close(fd);
    }
    for (int size = 0; size < 6; ++size)
        WriteBytes(Path("short" + std::to_string(size) + ".zel"), Bytes(FileMagic, FileMagic + size));

    const BoxPixels notFound = MessageBox("File NOT Found !");
    // The index is 25 * 161 + 70 = 4095. This guards the reference itself: if no box had been
    // grabbed it would be zeros, and comparing against it would prove little.
    EXPECT_EQ(notFound[(225 - BoxY1) * (BoxX2 - BoxX1 + 1) + 300 - BoxX1], 4) << "the box is red";
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto run = InChild(c.unprivileged, [&](Outcome& o) { RunLoad(c.name, o); });
        ASSERT_TRUE(RanToItsEnd(run));
        const Outcome& out = run.report;
        ASSERT_FALSE(out.setupFailed) << "could not run as an ordinary user";
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_FALSE(out.timedOut);
        if (c.shown == Shown::NotFound) {
            EXPECT_TRUE(out.boxDuring == notFound) << "\"File NOT Found !\" in the message box";
            EXPECT_TRUE(out.fieldAfter == out.fieldEmpty) << "the file-name box is drawn empty";
            EXPECT_STREQ(out.fileName, "");
            EXPECT_EQ(out.hides, 2);  // its own and the message box's
            EXPECT_EQ(out.shows, 1);
        } else {
            EXPECT_TRUE(out.boxDuring == out.boxBefore) << "no message";
            EXPECT_TRUE(out.fieldAfter == Scribbled()) << "the file-name box is left alone";
            EXPECT_STREQ(out.fileName, OldName);
            // A refusal over the signature or a short file must leave the cursor alone; a load
            // that goes through hides it once and shows it once.
            EXPECT_EQ(out.hides, c.replaced ? 1 : 0);
            EXPECT_EQ(out.shows, c.replaced ? 1 : 0);
        }
        EXPECT_EQ(out.count, c.replaced ? c.count : OldCount);
        int differing = 0, first = -1;
        for (int k = 0; k < Slots; ++k) {
            // A refused load keeps the old slots. After a load, slots past the listed ones must be
            // cleared: for the 10-byte file, slot 0 is Record(0) and the rest are 0 / 0.
            const NoteEvent want = !c.replaced                            ? OldSlot(k)
                                   : k < static_cast<int>(c.slots.size()) ? c.slots[static_cast<std::size_t>(k)]
                                                                          : NoteEvent{0, 0};
            if (Same(out.notes[static_cast<std::size_t>(k)], want)) continue;
            // Mismatches are counted and reported once, with the first index, instead of as up to
            // 601 separate failures.
            ++differing;
            if (first < 0) first = k;
        }
        EXPECT_EQ(differing, 0) << "slots unlike the expected tune, the first " << first;
        EXPECT_TRUE(out.barAfter == BarFor(c.replaced ? c.count : OldCount)) << "the fill bar";
        // Chosen by its label, so a changed label would drop the check without a word. The 1024
        // leaves room for reads that are not of the tune, such as that of /proc/self/io.
        if (c.label == "100 MB" && out.bytesRead >= 0) {
            EXPECT_LT(out.bytesRead, static_cast<long>(MaxTuneFileBytes) + 1024) << "bytes read by the load";
        }
    }
}

TEST_F(TuneFileTest, AFailedSaveSaysSoAndLeavesTheOldFileAsItWas) {
    const Bytes old = TuneBytes(Records(3));
    std::vector<SaveCase> cases;
    {
        const std::string d = MakeDirectory("nowhere", 0777);
        cases.push_back({"a directory that does not exist", d, d + "/missing/t.zel", d + "/missing/t.zel", '-'});
    }
    {
        // Created writable so that the old file can be put in, and only then closed to writing.
        const std::string d = MakeDirectory("readonly", 0755);
        WriteBytes(d + "/t.zel", old);
        ASSERT_EQ(chmod(d.c_str(), 0555), 0);
        cases.push_back({"a read-only directory", d, d + "/t.zel", d + "/t.zel", 'f', true});
    }
    {
        // The directory is open to everyone, so the system would allow a new file to be renamed
        // over this one. The save must fail all the same, on the file's own permissions.
        const std::string d = MakeDirectory("protected", 0777);
        WriteBytes(d + "/t.zel", old);
        ASSERT_EQ(chmod((d + "/t.zel").c_str(), 0444), 0);
        cases.push_back({"a write-protected file", d, d + "/t.zel", d + "/t.zel", 'f', true});
    }
    {
        const std::string d = MakeDirectory("limited", 0777);
        WriteBytes(d + "/t.zel", old);
        cases.push_back({"a file-size limit", d, d + "/t.zel", d + "/t.zel", 'f', false, true});
    }
    {
        const std::string d = MakeDirectory("folder", 0777);
        ASSERT_EQ(mkdir((d + "/t.zel").c_str(), 0755), 0);
        cases.push_back({"a directory in the way", d, d + "/t.zel", d + "/t.zel", 'd'});
    }
    {
        // Opening a FIFO for writing blocks while it has no reader, which would show as a hang.
        const std::string d = MakeDirectory("fifo", 0777);
        ASSERT_EQ(mkfifo((d + "/t.zel").c_str(), 0644), 0);
        cases.push_back({"a FIFO in the way", d, d + "/t.zel", d + "/t.zel", 'p'});
    }
    {
        // Cut at the NUL, the name would be t.zel and a file would appear; the case expects an
        // empty directory.
        const std::string d = MakeDirectory("nul", 0777);
        cases.push_back({"a name holding a NUL byte", d, d + "/t.zel" + std::string(1, '\0') + "x", d + "/t.zel", '-'});
    }

    const BoxPixels notSaved = MessageBox("File NOT Saved !");
    // If the two pictures were equal, the comparisons below could not tell one message from the
    // other.
    EXPECT_FALSE(notSaved == MessageBox("File NOT Found !")) << "the two messages look different";
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto run = InChild(c.unprivileged, [&](Outcome& o) { RunSave(c, o); });
        ASSERT_TRUE(RanToItsEnd(run));
        const Outcome& out = run.report;
        ASSERT_FALSE(out.setupFailed) << "could not run as an ordinary user";
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_FALSE(out.timedOut);
        EXPECT_TRUE(out.boxDuring == notSaved) << "\"File NOT Saved !\" in the message box";
        EXPECT_EQ(out.hides, 2);  // its own and the message box's
        EXPECT_EQ(out.shows, 1);
        // Must hold before the contents are compared, since targetSize is -1 for anything but a
        // regular file.
        ASSERT_EQ(out.targetKind, c.kept);
        if (c.kept == 'f') {
            EXPECT_EQ(Bytes(out.target.begin(), out.target.begin() + out.targetSize), old) << "the old file";
        }
        EXPECT_STREQ(out.entries, c.kept == '-' ? "" : "t.zel/") << "nothing left beside it";
    }
}

TEST_F(TuneFileTest, ASaveOntoAFullDiskSaysSoAndLeavesTheOldFileAsItWas) {
    const Bytes old = TuneBytes(Records(3));
    const std::string d = MakeDirectory("full", 0777);
    SaveCase c{"a full disk", d, d + "/t.zel", d + "/t.zel", 'f'};
    // Inside the child: a private mount of a 8 KB file system, filled up once the old
    // file is in it. It goes away with the child.
    c.inChild = [&] {
        // The mounts are made private before the tmpfs is added, so that it does not spread to the
        // namespace the parent lives in. This takes privileges, so a refusal counts as failed
        // set-up.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tonquill-test", d.c_str(), "tmpfs", 0, "size=8k") != 0)
            return false;
        // Has to come after the mount, which hides whatever the directory held before, and before
        // the filler takes up the space.
        WriteBytes(d + "/t.zel", old);
        const int fd = open((d + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const Bytes block(512, 0xAA);
        // Writes small blocks until one fails, which is the sign that no space is left.
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        // Makes sure the old file went in whole before the disk filled up; otherwise the case
        // proves nothing and is skipped.
        return ReadBytes(d + "/t.zel") == old;
    };
    const BoxPixels notSaved = MessageBox("File NOT Saved !");
    // Not unprivileged, because giving up root first would rule out the mount.
    const auto run = InChild(false, [&](Outcome& o) { RunSave(c, o); });
    ASSERT_TRUE(RanToItsEnd(run));
    const Outcome& out = run.report;
    if (out.setupFailed) GTEST_SKIP() << "no private tmpfs can be mounted here";
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_TRUE(out.boxDuring == notSaved) << "\"File NOT Saved !\" in the message box";
    ASSERT_EQ(out.targetKind, 'f');
    EXPECT_EQ(Bytes(out.target.begin(), out.target.begin() + out.targetSize), old);
    EXPECT_STREQ(out.entries, "filler/t.zel/") << "nothing left beside it";
}

TEST_F(TuneFileTest, ASaveReplacesTheFileWholeKeepingItsPermissionsAndLinks) {
    const Bytes tune = TuneBytes([] {
        std::vector<NoteEvent> r = Records(SavedCount);
        r.push_back({0, 0});
        return r;
    }());
    const std::string d = MakeDirectory("saves", 0755);
    // 300 records take 1206 bytes against the 30 of the new tune, so a save that overwrote without
    // shortening the file would leave a tail.
    WriteBytes(d + "/kept.zel", TuneBytes(Records(300)));
    ASSERT_EQ(chmod((d + "/kept.zel").c_str(), 0640), 0);
    WriteBytes(d + "/real.zel", TuneBytes(Records(2)));
    // Neither this mode nor 0640 is what a new file gets under the common umask of 022, which is
    // 0644, so a file made afresh without its old mode would be noticed.
    ASSERT_EQ(chmod((d + "/real.zel").c_str(), 0604), 0);
    ASSERT_EQ(symlink("real.zel", (d + "/link.zel").c_str()), 0);
    // The mask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);

    struct Case {
        std::string name;
        std::string file;  // where the tune must land
        mode_t mode;
    };
    const Case cases[] = {
        {d + "/kept.zel", d + "/kept.zel", 0640},
        {d + "/link.zel", d + "/real.zel", 0604},
        {d + "/new.zel", d + "/new.zel", static_cast<mode_t>(0666 & ~mask)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = InChild(false, [&](Outcome& o) { RunSave(SaveCase{c.name, d, c.name, c.file, 'f'}, o); });
        ASSERT_TRUE(RanToItsEnd(run));
        const Outcome& out = run.report;
        EXPECT_TRUE(out.boxDuring == out.boxBefore) << "no message";
        // A save that works touches the cursor not at all, unlike a load.
        EXPECT_EQ(out.hides + out.shows, 0);
        EXPECT_EQ(ReadBytes(c.file), tune);
        struct stat st;
        ASSERT_EQ(stat(c.file.c_str(), &st), 0);
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    struct stat link;
    ASSERT_EQ(lstat((d + "/link.zel").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
    EXPECT_EQ(NamesIn(d), (std::vector<std::string>{"kept.zel", "link.zel", "new.zel", "real.zel"}))
        << "nothing left beside them";
}

}  // namespace
