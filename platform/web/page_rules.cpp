// The backends' rules (platform/backend_rules.h) as the page's scripts read them: the
// speaker's rate for its audio context, the quick click for its pointer, and where its
// canvas goes (page.js).
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/backend_rules.h"

namespace {
// x, y, width and height in device pixels, the factor, and 1 for sharp scaling.
int32_t placed[6];
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int PageSampleRate() { return backend_rules::SampleRate; }

EMSCRIPTEN_KEEPALIVE double PageQuickClickMillis() { return backend_rules::QuickClickMicros / 1000.0; }

// The canvas in a room of roomW x roomH device pixels, as placed[] above.
EMSCRIPTEN_KEEPALIVE const int32_t* PageFit(int roomW, int roomH) {
    const backend_rules::PagePlace p = backend_rules::FitPage(roomW, roomH);
    const int32_t values[] = {p.screen.x, p.screen.y, p.screen.w, p.screen.h, p.factor, p.sharp ? 1 : 0};
    std::copy(std::begin(values), std::end(values), placed);
    return placed;
}

}  // extern "C"
