#include "platform/sdl/quiet_libraries.h"

#include <SDL.h>

#include <cstdio>

#if defined(TONQUILL_ALSA)
#include <alsa/asoundlib.h>
#endif

namespace sdl {

namespace {

// SDL's errors, each one line; its warnings, information and debugging stay out, as the
// program says itself what it could not do.
void SDLCALL KeepErrors(void*, int, SDL_LogPriority priority, const char* message) {
    if (priority >= SDL_LOG_PRIORITY_ERROR) std::fprintf(stderr, "tonquill: SDL: %s\n", message);
}

#if defined(TONQUILL_ALSA)
// Every reason ALSA gives also reaches SDL's error, which the program's line quotes.
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

void QuietLibraries() {
    SDL_LogSetOutputFunction(KeepErrors, nullptr);
#if defined(TONQUILL_ALSA)
    snd_lib_error_set_handler(IgnoreAlsa);
#endif
}

}  // namespace sdl
