// Start-of-run resets of the services, called by platform::StartMachine only.
#pragma once

namespace services {

void ResetClock();
void ResetMouse();
void ResetCommandLine();
void ResetTuneRequest();

}  // namespace services
