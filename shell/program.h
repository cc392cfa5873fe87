// The program's entry: start-up, the main loop and shutdown. Returns the exit code.
#pragma once

int RunTonquill(int argc, const char* const* argv);
