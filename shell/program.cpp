#include "shell/program.h"

#include <cstring>

#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "platform/services.h"
#include "screen/icons.h"
#include "screen/main_screen.h"
#include "screen/primitives.h"
#include "shell/key_commands.h"
#include "shell/mouse_commands.h"
#include "shell/shell_state.h"
#include "tune/note_table.h"
#include "tunefile/tune_file.h"

namespace {

constexpr int StartFailureExitCode = 1;
constexpr uint8_t Escape = 27;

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

void MainLoop() {
    do {
        Command = 1;
        if (services::KeyAvailable())
            Command = services::UpperCaseChar(services::ReadKeyCode());
        else
            HandleMouse();
        DispatchCommand();
        if (Recording) {
            DrawRecordIcon(265, 440, BlinkPhase);
            BlinkPhase = !BlinkPhase;
        }
    } while (Command != Escape);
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
        if (!tune.empty()) LoadTune(tune);
        MainLoop();
    } catch (const platform::ProgramExit& exit) {
        ShutDown();
        return exit.code;
    }
    ShutDown();
    return 0;
}
