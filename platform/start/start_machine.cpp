// Above the layer's parts: this resets every one of them, so that no part has to reach
// the others to reset them.
#include "platform/machine.h"

#include "platform/graphics/graph_state.h"
#include "platform/input/key_buffer.h"
#include "platform/machine/backend.h"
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
