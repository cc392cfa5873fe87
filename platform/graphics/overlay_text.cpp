#include "platform/graphics/overlay_text.h"

namespace overlaytext {

const uint8_t* captureOut = nullptr;

namespace {
std::string shown;
uint64_t version = 0;

void Show(const std::string& text) {
    // A label is drawn twice, shadow and ink: only the first counts as a change.
    if (text == shown) return;
    shown = text;
    ++version;
}
}  // namespace

void NoteCapture(const uint8_t* buffer) {
    Show(std::string());
    captureOut = buffer;
}

void NotePutBack(const uint8_t* buffer) {
    if (buffer != captureOut) return;
    captureOut = nullptr;
    Show(std::string());
}

void NoteTextInCapture(const std::string& text) { Show(text); }

void Reset() {
    captureOut = nullptr;
    Show(std::string());
}

const std::string& Text() { return shown; }

uint64_t Version() { return version; }

}  // namespace overlaytext
