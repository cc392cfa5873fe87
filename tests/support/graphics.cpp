/*
 * Starts the machine, registers the driver and both stroke fonts, then opens VGA graphics; a
 * failed registration returns false before InitGraph, otherwise GraphResult decides.
 */
#include "tests/support/graphics.h"

#include "platform/graph.h"
#include "platform/machine.h"

namespace testsupport {

bool StartGraphics() {
    platform::StartMachine();
    int16_t driver = graph::VGA, mode = graph::VGAHi;
    if (graph::RegisterBGIdriver(graph::EgaVgaDriver()) < 0) return false;
    if (graph::RegisterBGIfont(graph::SmallStrokeFont()) < 0) return false;
    if (graph::RegisterBGIfont(graph::GothicStrokeFont()) < 0) return false;
    graph::InitGraph(driver, mode, " ");
    return graph::GraphResult() == graph::grOk;
}

}  // namespace testsupport
