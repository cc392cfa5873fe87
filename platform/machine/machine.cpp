/*
 * Starts the backend before the resets, because ResetClock takes its zero point from the backend's
 * clock. A tune offered earlier is dropped too.
 */
#include "platform/machine.h"

#include "platform/machine/backend.h"
#include "platform/graphics/graph_state.h"
#include "platform/input/key_buffer.h"
#include "platform/machine/service_state.h"

namespace platform {

void StartMachine() {
    backend::Start();
    keybuffer::Clear();
    services::ResetClock();
    services::ResetMouse();
    services::ResetCommandLine();
    services::ResetTuneRequest();
    graph::ResetLibrary();
}

}  // namespace platform
