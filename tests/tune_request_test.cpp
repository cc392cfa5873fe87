/*
 * Checks how the program handles a file dropped on it: a readable tune, a missing file, and a drop
 * while it is busy. Each test writes tune files into a scratch folder, queues clicks, keys, drops
 * and probe callbacks at times in hundredths of a second, and only then calls RunProgram, which
 * plays the schedule out. The probes copy program state such as FileName and NoteCount into locals
 * that the test checks after the run. Tunes differ in note count and frequency, so the values read
 * back tell which file is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/shell_state.h"
#include "tests/support/keys.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"
#include "tests/support/tune_bytes.h"
#include "tune/note_table.h"

namespace {

using headless::Centis;
using session::Type;

class TuneRequestTest : public session::SessionTest, protected testsupport::ScratchFolder {
protected:
    void SetUp() override {
        session::SessionTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(MakeFolder("tune_request_"));
    }
    void TearDown() override { RemoveFolder(); }
};

constexpr uint16_t OpenX = 75, SaveX = 120, ToolbarY = 40;

// A tune file of `count` events of half a second each, every one at `hz`, as the
// program writes it: the events, then the free slot.
std::string TuneBytes(int count, uint16_t hz) {
    // Durations are in hundredths of a second, so TuneBytes(2, 200) holds {50, 200}, {50, 200} and
    // the closing {0, 0}.
    std::vector<testsupport::TuneRecord> records(static_cast<std::size_t>(count), {50, hz});
    records.push_back({0, 0});
    return testsupport::TuneBytes(records);
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the program reads it. Binary mode keeps the bytes free of newline translation.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The message box's red fill, below its text.
bool MessageShown() { return headless::Pixel(300, 225) == 4; }

TEST_F(TuneRequestTest, ADroppedTuneLoadsWithNoNameSoSaveAsksForOne) {
    const std::string opened = Path("opened.zel"), dropped = Path("dropped.zel"), named = Path("named.zel");
    WriteFile(opened, TuneBytes(2, 200));
    WriteFile(dropped, TuneBytes(4, 300));
    ASSERT_LE(named.size(), 50u) << "the name must fit the file-name field";
    // OPEN names a file, so that the drop has a name to forget.
    headless::ClickAt(Centis(10), OpenX, ToolbarY);
    Type(Centis(30), opened + keys::Enter);
    std::string nameBeforeDrop;
    headless::CallAt(Centis(150), [&] { nameBeforeDrop = FileName; });
    headless::DropFileAt(Centis(160), dropped);
    // The starting values -1, 0 and "?" differ from the expected ones, so a probe that never ran
    // cannot pass, least of all for the empty name.
    int16_t count = -1;
    uint16_t hz = 0;
    std::string nameAfterDrop = "?";
    headless::CallAt(Centis(200), [&] {
        count = NoteCount;
        // Index 3 is the last of the dropped tune's four notes; the opened tune has only two.
        hz = Notes[3].Frequency;
        nameAfterDrop = FileName;
    });
    headless::ClickAt(Centis(250), SaveX, ToolbarY);
    Type(Centis(300), named + keys::Enter);
    headless::KeysAt(Centis(450), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);

    EXPECT_EQ(nameBeforeDrop, opened);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(hz, 300);
    EXPECT_EQ(nameAfterDrop, "");
    EXPECT_EQ(Contents(opened), TuneBytes(2, 200)) << "SAVE did not write over the opened file";
    EXPECT_EQ(Contents(named), TuneBytes(4, 300)) << "SAVE asked for a name and saved the dropped tune";
}

TEST_F(TuneRequestTest, ADroppedFileThatCannotBeReadIsNotFoundAsOnTheCommandLine) {
    const std::string start = Path("start.zel");
    WriteFile(start, TuneBytes(3, 200));
    bool message = false;
    headless::DropFileAt(Centis(20), Path("missing.zel"));
    headless::CallAt(Centis(40), [&] { message = MessageShown(); });
    headless::KeysAt(Centis(150), keys::Escape);
    ASSERT_EQ(session::RunProgram({start}), 0);
    EXPECT_TRUE(message);
    EXPECT_EQ(NoteCount, 3) << "the tune in memory stays";
    const std::string report = headless::BackendReport();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // With the newline count below, it requires exactly one report line, beginning with the path.
    EXPECT_EQ(report.rfind(Path("missing.zel") + ": ", 0), 0u) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

TEST_F(TuneRequestTest, ADropDuringATextEntryOrAPlaybackIsLetGo) {
    struct Case {
        const char* name;
        std::string startKeys;  // what starts the busy stretch, at 10 cs
        bool clickOpen;
        std::string endKeys;  // what ends it, at 100 cs
        bool (*busy)();       // true while the stretch runs
    };
    const Case cases[] = {
        {"text entry", "", true, keys::Enter, [] { return headless::HeldKeysRepeat(); }},
        {"playback", keys::AltP, false, "",
         [] { return !headless::SpeakerLog().empty() && headless::SpeakerLog().back().hz == 200; }},
    };
    const std::string start = Path("start.zel"), dropped = Path("dropped.zel");
    WriteFile(start, TuneBytes(3, 200));
    WriteFile(dropped, TuneBytes(5, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        if (c.clickOpen) headless::ClickAt(Centis(10), OpenX, ToolbarY);
        if (!c.startKeys.empty()) headless::KeysAt(Centis(10), c.startKeys);
        bool busyAtDrop = false;
        headless::CallAt(Centis(60), [&] { busyAtDrop = c.busy(); });
        headless::DropFileAt(Centis(60), dropped);
        if (!c.endKeys.empty()) headless::KeysAt(Centis(100), c.endKeys);
        bool busyLater = true;
        headless::CallAt(Centis(400), [&] { busyLater = c.busy(); });
        headless::KeysAt(Centis(450), keys::Escape);
        ASSERT_EQ(session::RunProgram({start}), 0);
        EXPECT_TRUE(busyAtDrop) << "the drop came while the program was busy";
        EXPECT_FALSE(busyLater) << "and the program was idle afterwards";
        EXPECT_EQ(NoteCount, 3) << "the dropped tune was not loaded afterwards";
    }
}

}  // namespace
