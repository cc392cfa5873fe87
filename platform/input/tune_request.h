// A tune file the desktop hands the program while it runs: dropped on the window or
// chosen in a file dialog. A backend offers it; the program's main loop takes it
// (services::TakeTuneRequest).
#pragma once

#include <string>

namespace platform {

// Only the latest offer is kept until it is taken.
void OfferTune(const std::string& path);

}  // namespace platform
