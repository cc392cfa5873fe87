#include <gtest/gtest.h>

#include <fstream>

#include "platform/headless/headless.h"
#include "tests/support/keys.h"
#include "tests/support/session.h"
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
    ASSERT_FALSE(headless::SpeakerLog().empty());
    EXPECT_EQ(headless::SpeakerLog().back().hz, 0);
    EXPECT_GE(headless::SpeakerLog().back().micros, Centis(50));
}

TEST_F(ProgramTest, ClosingTheWindowEndsTheProgramLikeQuit) {
    headless::KeysAt(Centis(10), "1");
    headless::CloseWindowAt(Centis(30));
    EXPECT_EQ(session::RunProgram(), 0);
    EXPECT_FALSE(headless::TimedOut());
    EXPECT_EQ(headless::SpeakerLog().back().hz, 0);
    EXPECT_FALSE(headless::DisplayOpen());
}

TEST_F(ProgramTest, StartUpFailuresWriteTheirConsoleLineAndEndWithCodeOne) {
    struct Case {
        const char* name;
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
        headless::Reset();
        c.arrange();
        headless::QueueConsoleLine("");
        headless::QueueConsoleLine("left for later");
        EXPECT_EQ(session::RunProgram(), 1) << c.name;
        const std::string out = headless::ConsoleOutput();
        if (c.consoleStart.empty()) {
            EXPECT_EQ(out, "") << c.name << ": the program itself writes nothing";
            EXPECT_NE(headless::BackendReport(), "") << c.name << ": the machine says why";
        } else {
            ASSERT_EQ(out.rfind(c.consoleStart, 0), 0u) << c.name << ": " << out;
            EXPECT_GT(out.size(), c.consoleStart.size() + 1) << c.name << ": the library's message follows";
            EXPECT_NE(out[c.consoleStart.size()], ' ') << c.name;
            EXPECT_EQ(out.back(), '\n');
            EXPECT_EQ(out.find('\n'), out.size() - 1) << c.name << ": one line";
        }
        EXPECT_EQ(headless::ConsoleLinesLeft(), c.waitsForEnter ? 1u : 2u) << c.name;
        EXPECT_FALSE(headless::DisplayOpen()) << c.name;
    }
}

TEST_F(ProgramTest, OnlyTheFirstArgumentIsLoaded) {
    const std::string first = ::testing::TempDir() + "/first.zel";
    {
        std::ofstream out(first, std::ios::binary);
        const unsigned char bytes[] = {'Z', 'e', 'l', '_', 'v', '2', 0, 0, 109, 0, 50, 0, 122, 0, 0, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    int16_t count = -1;
    uint16_t second = 0;
    headless::CallAt(Centis(5), [&] {
        count = NoteCount;
        second = Notes[1].Frequency;
    });
    headless::KeysAt(Centis(10), keys::Escape);
    EXPECT_EQ(session::RunProgram({first, "/nonexistent/second.zel"}), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(second, 122);
    EXPECT_EQ(headless::ConsoleOutput(), "");
}

}  // namespace
