// Start-of-run reset of the graphics library, called by platform::StartMachine only.
#pragma once

namespace graph {

void ResetLibrary();

}  // namespace graph
