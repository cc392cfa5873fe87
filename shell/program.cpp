#include "shell/program.h"

#include <cstring>

#include "platform/graph.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "platform/services.h"
#include "screen/main_screen.h"
#include "screen/primitives.h"
#include "screen/transport_buttons.h"
#include "shell/key_commands.h"
#include "shell/mouse_commands.h"
#include "shell/shell_state.h"
#include "tune/clear_tune.h"
#include "tune/note_table.h"
#include "tunefile/tune_file.h"
#include "tunefile/tune_format.h"

namespace {

constexpr int StartFailureExitCode = 1;

void RegisterDriver() {
    if (graph::RegisterBGIdriver(graph::EgaVgaDriver()) < 0) {
        services::ConsoleWriteLine("Error registering driver:" + graph::GraphErrorMsg(graph::GraphResult()));
        services::ConsoleReadLine();
        platform::HaltProgram(StartFailureExitCode);
    }
}

void RegisterFonts() {
    const int16_t small = graph::RegisterBGIfont(graph::SmallStrokeFont());
    const int16_t gothic = graph::RegisterBGIfont(graph::GothicStrokeFont());
    if (small < 0 || gothic < 0) {
        services::ConsoleWriteLine("Error registering font: " + graph::GraphErrorMsg(graph::GraphResult()));
        platform::HaltProgram(StartFailureExitCode);
    }
}

void InitGraphics() {
    int16_t driver = 0, mode = 0;
    graph::DetectGraph(driver, mode);
    if (driver == graph::EGA || driver == graph::EGA64) {
        driver = graph::VGA;
        mode = graph::VGAHi;
    }
    RegisterDriver();
    RegisterFonts();
    graph::InitGraph(driver, mode, " ");
    if (graph::GraphResult() != graph::grOk) platform::HaltProgram(StartFailureExitCode);
}

// A tune named from outside: on the command line or by a file dropped on the window. The
// screen shows only "File NOT Found !", and nothing at all for a file that is not a tune;
// the one who named it is also told why, beside the screen.
void LoadNamedTune(const std::string& tune) {
    const std::string problem = TuneFileProblem(tune);
    if (!problem.empty()) services::ReportProblem(services::ShownName(tune) + ": " + problem);
    LoadTune(tune);
}

// A dropped tune file loads as one named on the command line: no file is named
// afterwards, so SAVE asks for a name.
void LoadRequestedTune() {
    const std::string tune = services::TakeTuneRequest();
    if (tune.empty()) return;
    FileName.clear();
    LoadNamedTune(tune);
}

void MainLoop() {
    do {
        Command = 1;
        if (services::KeyAvailable())
            Command = services::UpperCaseChar(services::ReadKeyCode());
        else
            HandleMouse();
        DispatchCommand();
        LoadRequestedTune();
        if (Recording) {
            DrawRecordButton(BlinkPhase);
            BlinkPhase = !BlinkPhase;
        }
    } while (Command != keycodes::Escape);
}

void ShutDown() {
    services::SpeakerOff();
    graph::CloseGraph();
}

}  // namespace

int RunTonquill(int argc, const char* const* argv) {
    platform::StartMachine();
    services::SetCommandLine(argc, argv);
    // The program-wide variables hold zero before start-up, every time the entry runs.
    ZeroShellVariables();
    ZeroTuneVariables();
    SavedImageSize = 0;
    try {
        InitGraphics();
        std::memcpy(HeaderBuffer, FileMagic, FileMagicLength);
        DrawMainScreen();
        ClearTune();
        const std::string tune = services::CommandArgument(1);
        if (!tune.empty()) LoadNamedTune(tune);
        MainLoop();
    } catch (const platform::ProgramExit& exit) {
        ShutDown();
        return exit.code;
    }
    ShutDown();
    return 0;
}
