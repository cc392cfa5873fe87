#include "platform/sdl/display_loss.h"

#if defined(TONQUILL_X11)

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace sdl {

namespace {

void (*endingOnLoss)() = nullptr;

// Xlib ends the program once this returns; nothing of Xlib, and no exit handler, may run
// after the connection is gone. Tune files are written whole or not at all, so none is
// left half-written.
[[noreturn]] int OnIoError(Display*) {
    if (endingOnLoss != nullptr) endingOnLoss();
    std::fputs("tonquill: the connection to the X server was lost; ending\n", stderr);
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void EndOnDisplayLoss(void (*ending)()) {
    endingOnLoss = ending;
    XSetIOErrorHandler(OnIoError);
}

}  // namespace sdl

#else

namespace sdl {

void EndOnDisplayLoss(void (*)()) {}

}  // namespace sdl

#endif
