/*
 * Starts the backend, then empties the key buffer and resets services and graphics, so no state
 * carries over between runs.
 */
#include "platform/machine.h"

#include "platform/backend.h"
#include "platform/graph_state.h"
#include "platform/key_buffer.h"
#include "platform/service_state.h"

namespace platform {

void StartMachine() {
    backend::Start();
    keybuffer::Clear();
    services::ResetClock();
    services::ResetMouse();
    services::ResetCommandLine();
    graph::ResetLibrary();
}

}  // namespace platform
