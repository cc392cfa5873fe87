// Ends the program from anywhere below the entry, with an exit code: the window being
// closed (0) or a heap overflow (203). The entry catches it, silences the speaker and
// closes graphics mode.
#pragma once

namespace platform {

struct ProgramExit {
    int code;
};

[[noreturn]] void HaltProgram(int code);

}  // namespace platform
