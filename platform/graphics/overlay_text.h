// The text of an overlay: what the program wrote while a captured screen rectangle was
// out, which it puts back over what it drew. The program's transient messages are drawn
// so, and a backend can hand them to what the screen alone cannot reach (a screen
// reader) without the program saying anything more.
#pragma once

#include <cstdint>
#include <string>

namespace overlaytext {

// The buffer of the capture now out, or null. Read inline so that text drawn with no
// capture out, most of the main screen, costs a single test.
extern const uint8_t* captureOut;

// Called by the graphics library. A new capture while one is out replaces it and starts
// with no text; putting back any other buffer than the one out changes nothing.
void NoteCapture(const uint8_t* buffer);
void NotePutBack(const uint8_t* buffer);
void NoteTextInCapture(const std::string& text);
inline void NoteText(const std::string& text) {
    if (captureOut) NoteTextInCapture(text);
}
// Forgets the capture and its text, as a new run starts.
void Reset();

// The last text drawn in the overlay now out; empty when none shows.
const std::string& Text();
// Moves whenever Text changes and never goes back, also across Reset, so that a backend
// can compare it with the one it last saw.
uint64_t Version();

}  // namespace overlaytext
