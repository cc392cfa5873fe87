/*
 * Throws, so destructors run on the way to the entry.
 */
#include "platform/program_exit.h"

namespace platform {

void HaltProgram(int code) { throw ProgramExit{code}; }

}  // namespace platform
