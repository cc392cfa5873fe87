/*
 * Defines the shell's shared variables and resets them to zero or empty for each run of the
 * program.
 */
#include "shell/shell_state.h"

#include <cstring>

uint8_t Command;
uint8_t ScanCode;
std::string FileName;
char HeaderBuffer[6];
uint16_t MouseRegs[4];

void ZeroShellVariables() {
    Command = 0;
    ScanCode = 0;
    FileName.clear();
    std::memset(HeaderBuffer, 0, sizeof HeaderBuffer);
    for (uint16_t& word : MouseRegs) word = 0;
}
