// The application shell's program-wide variables.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t Command;
extern uint8_t ScanCode;
extern std::string FileName;
extern char HeaderBuffer[6];
// Registers exchanged with the mouse driver: AX, BX, CX, DX.
extern uint16_t MouseRegs[4];

void ZeroShellVariables();
