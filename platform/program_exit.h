// Ends the program from anywhere below the entry, with an exit code: 0 when the window
// is closed, 1 when graphics mode cannot be brought up, 203 on a heap overflow, and on
// the headless machine 124 when a run reaches its time limit. The entry catches it,
// silences the speaker and closes graphics mode.
#pragma once

namespace platform {

struct ProgramExit {
    int code;
};

[[noreturn]] void HaltProgram(int code);

}  // namespace platform
