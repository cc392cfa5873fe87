// The libraries under SDL speak on stderr of their own accord: ALSA's configuration errors
// where there is no sound card, SDL's own log. Only what says something the program's own
// lines do not is let through, as one line of ours.
#pragma once

namespace sdl {

// Before SDL starts.
void QuietLibraries();

}  // namespace sdl
