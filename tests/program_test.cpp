/*
 * Runs the whole program on the headless machine and judges it by what it leaves behind: exit
 * code, speaker log, console text and backend report. Each test first schedules its keys, window
 * events or callbacks at set times, then calls session::RunProgram, which returns once the program
 * has ended. Whatever has to be seen while the program runs, such as NoteCount, is copied out by a
 * callback scheduled before the final Escape. The tests of start-up arguments write their tunes
 * into a scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/keys.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/session.h"
#include "tests/support/tune_bytes.h"
#include "tune/note_table.h"

namespace {

using headless::Centis;
using session::SessionTest;
using ProgramTest = SessionTest;

TEST_F(ProgramTest, EscapeEndsTheProgramWithTheSpeakerSilentAndGraphicsClosed) {
    headless::KeysAt(Centis(10), "W");
    headless::KeysAt(Centis(50), keys::Escape);
    EXPECT_EQ(session::RunProgram(), 0);
    EXPECT_FALSE(headless::TimedOut());
    EXPECT_FALSE(headless::DisplayOpen());
    // Has to stop the test here, because back() on an empty log is undefined.
    ASSERT_FALSE(headless::SpeakerLog().empty());
    EXPECT_EQ(headless::SpeakerLog().back().hz, 0);
    // The last entry is the silence, and it must come no earlier than the Escape at 50.
    EXPECT_GE(headless::SpeakerLog().back().micros, Centis(50));
}

TEST_F(ProgramTest, ClosingTheWindowEndsTheProgramLikeQuit) {
    headless::KeysAt(Centis(10), "1");
    // No Escape is queued, so only the closed window can end this run before the time limit.
    headless::CloseWindowAt(Centis(30));
    EXPECT_EQ(session::RunProgram(), 0);
    EXPECT_FALSE(headless::TimedOut());
    EXPECT_EQ(headless::SpeakerLog().back().hz, 0);
    EXPECT_FALSE(headless::DisplayOpen());
}

TEST_F(ProgramTest, StartUpFailuresWriteTheirConsoleLineAndEndWithCodeOne) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, which lets them convert to plain function pointers.
        void (*arrange)();
        std::string consoleStart;
        bool waitsForEnter;
    };
    const Case cases[] = {
        {"driver", [] { headless::SetRefuseDriverRegistration(true); }, "Error registering driver:", true},
        {"font", [] { headless::SetRefuseFontRegistration(true); }, "Error registering font: ", false},
        {"display", [] { headless::SetNoDisplay(true); }, "", false},
    };
    for (const Case& c : cases) {
        // Starts each case afresh, so that one refusal does not carry over into the next.
        headless::Reset();
        c.arrange();
        // The empty line answers a program that waits for Enter. The second line must never be
        // read, so one line is left after a wait and two without one.
        headless::QueueConsoleLine("");
        headless::QueueConsoleLine("left for later");
        EXPECT_EQ(session::RunProgram(), 1) << c.name;
        const std::string out = headless::ConsoleOutput();
        if (c.consoleStart.empty()) {
            EXPECT_EQ(out, "") << c.name << ": the program itself writes nothing";
            EXPECT_NE(headless::BackendReport(), "") << c.name << ": the machine says why";
        } else {
            // rfind with position 0 matches only at the very start. The assertion stops the test
            // on a mismatch, as the checks below index past the prefix.
            ASSERT_EQ(out.rfind(c.consoleStart, 0), 0u) << c.name << ": " << out;
            EXPECT_GT(out.size(), c.consoleStart.size() + 1) << c.name << ": the library's message follows";
            // The driver prefix ends in a colon and the font prefix in a space. The message must
            // follow directly, so a space here would be one too many in either case.
            EXPECT_NE(out[c.consoleStart.size()], ' ') << c.name;
            EXPECT_EQ(out.back(), '\n');
            // The first line break is also the last character, so there is exactly one.
            EXPECT_EQ(out.find('\n'), out.size() - 1) << c.name << ": one line";
        }
        EXPECT_EQ(headless::ConsoleLinesLeft(), c.waitsForEnter ? 1u : 2u) << c.name;
        EXPECT_FALSE(headless::DisplayOpen()) << c.name;
    }
}

// A key's tone starts before anything is presented, even while the record icon's blink
// leaves the screen changed on every pass.
TEST_F(ProgramTest, NothingIsPresentedBetweenAKeysBytesAndItsTone) {
    // Alt-R starts the recording whose icon blinks; without it there would be little to present
    // between the keys.
    headless::KeysAt(Centis(10), keys::AltR);
    for (const int64_t at : {Centis(50), Centis(83), Centis(121)}) headless::KeysAt(at, "W");
    headless::KeysAt(Centis(160), keys::Escape);
    ASSERT_EQ(session::RunProgram(), 0);
    const std::vector<headless::MachineEvent>& log = headless::MachineLog();
    int keys = 0, presents = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        presents += log[i].kind == headless::MachineEvent::Present;
        // Skips the Alt-R at 10, which is not expected to sound, and looks only at the keys from
        // 50 on.
        if (log[i].kind != headless::MachineEvent::KeysQueued || log[i].micros < Centis(50)) continue;
        ++keys;
        std::size_t j = i + 1;
        // Walks from the key to the next speaker event. A present met on the way is a failure, but
        // the walk goes on, so each one is reported.
        while (j < log.size() && log[j].kind != headless::MachineEvent::Speaker) {
            EXPECT_NE(log[j].kind, headless::MachineEvent::Present)
                << "a present before the tone of the key at " << log[i].micros;
            ++j;
        }
        // Reaching the end of the log means that no speaker event followed the key. Escape is held
        // to this too.
        EXPECT_LT(j, log.size()) << "the key at " << log[i].micros << " sounded nothing";
    }
    EXPECT_EQ(keys, 4) << "three notes and Escape";
    // Keeps the test meaningful: if nothing were ever presented, the walk above could not fail.
    EXPECT_GT(presents, 10) << "the blink presents between the keys";
}

class StartTuneTest : public SessionTest, protected testsupport::ScratchFolder {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(MakeFolder("start-tune-"));
    }
    void TearDown() override { RemoveFolder(); }

    static void Write(const std::string& path, const std::string& bytes) {
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
        // statement, so the file is complete before the program opens it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Runs the program with these arguments and reads NoteCount as it stands after start.
    static int16_t CountAfterStart(const std::vector<std::string>& args) {
        // Stays -1 if the callback never runs, which tells that apart from a count of 0 after a
        // failed load.
        int16_t count = -1;
        // Runs at 5, ahead of the Escape at 10. Capturing the local by reference works because
        // RunProgram returns before this function does.
        headless::CallAt(Centis(5), [&] { count = NoteCount; });
        headless::KeysAt(Centis(10), keys::Escape);
        EXPECT_EQ(session::RunProgram(args), 0);
        return count;
    }
};

// Two events, 109 Hz at once and 122 Hz after half a second, and the free slot.
const std::string TwoEvents = testsupport::TuneBytes({{0, 109}, {50, 122}, {0, 0}});

TEST_F(StartTuneTest, OnlyTheFirstArgumentIsLoaded) {
    const std::string first = Path("first.zel");
    Write(first, TwoEvents);
    uint16_t second = 0;
    // Index 1 is the second event of the tune, the one at 122 Hz.
    headless::CallAt(Centis(5), [&] { second = Notes[1].Frequency; });
    EXPECT_EQ(CountAfterStart({first, "/nonexistent/second.zel"}), 2);
    EXPECT_EQ(second, 122);
    EXPECT_EQ(headless::ConsoleOutput(), "");
    // The second path does not exist, so an attempt to load it would have left a report.
    EXPECT_EQ(headless::BackendReport(), "");
}

// A file manager passes the absolute path, whatever its length.
TEST_F(StartTuneTest, ATuneLoadsWhateverTheLengthOfItsPath) {
    for (const std::size_t length : {std::size_t{255}, std::size_t{256}, std::size_t{300}, std::size_t{1000}}) {
        headless::Reset();
        std::filesystem::path folder = Folder();
        // Each turn adds 101 characters, a separator and a folder name, until at most 200 remain
        // for the file name; that keeps every name within the usual limit of 255. With a scratch
        // path of 30 and a length of 1000, eight folders bring it to 838 and leave 161.
        while (folder.string().size() + 1 + 200 < length) {
            folder /= std::string(100, 'd');
            std::filesystem::create_directories(folder);
        }
        const std::size_t leafLength = length - folder.string().size() - 1;
        // Four of the leaf's characters are the extension, the rest padding.
        const std::string path = (folder / (std::string(leafLength - 4, 't') + ".zel")).string();
        ASSERT_EQ(path.size(), length);
        Write(path, TwoEvents);
        EXPECT_EQ(CountAfterStart({path}), 2) << length;
        EXPECT_EQ(headless::BackendReport(), "") << length;
    }
}

// Beside the screen's own treatment (the red box, or nothing for a file that is no
// tune), one line says what was wrong with the named file.
TEST_F(StartTuneTest, ATuneThatCannotBeLoadedIsReportedInOneLine) {
    struct Case {
        const char* leaf;
        const char* bytes;  // nullptr: no such file; "/": a folder
        const char* reason;
    };
    const Case cases[] = {
        {"missing.zel", nullptr, "No such file or directory"},
        {"folder.zel", "/", "not a regular file"},
        {"empty.zel", "", "an empty file, not a tune"},
        {"picture.zel", "\x89PNG\r\n\x1a\n", "not a tune file (it does not start with Zel_v2)"},
        {"wrong-case.zel", "zel_v2", "not a tune file (it does not start with Zel_v2)"},
    };
    for (const Case& c : cases) {
        headless::Reset();
        const std::string path = Path(c.leaf);
        // Compared as a string, since comparing the pointers would not compare the text. A null
        // entry creates nothing, so the path stays missing.
        if (c.bytes != nullptr && std::string(c.bytes) == "/")
            std::filesystem::create_directory(path);
        else if (c.bytes != nullptr)
            Write(path, c.bytes);
        // The count is 0 and not -1, so the program did start; CountAfterStart also checks that it
        // ended with code 0.
        EXPECT_EQ(CountAfterStart({path}), 0) << c.leaf;
        EXPECT_EQ(headless::BackendReport(), path + ": " + c.reason + "\n") << c.leaf;
    }
}

// A name that holds a line break or an escape stays on its one line, quoted as a shell
// would take it back.
TEST_F(StartTuneTest, AReportedNameWithControlCharactersStaysOneLine) {
    const std::string path = Path("two\nlines\x1b[31m.zel");
    // The file is never written, so the failed load produces the report; the count does not matter
    // here.
    CountAfterStart({path});
    const std::string report = headless::BackendReport();
    EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
    EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
    // Looks for the end of the quoted name only, because the scratch folder in front of it varies.
    EXPECT_NE(report.find("'$'\\n''lines'$'\\033''[31m.zel'"), std::string::npos) << report;
}

}  // namespace
