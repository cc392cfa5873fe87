// Brings the whole machine (backend, services, graphics library) to the state of a
// machine just switched on. The program's entry calls it first, so the entry can run
// more than once in one process.
#pragma once

namespace platform {

void StartMachine();

}  // namespace platform
