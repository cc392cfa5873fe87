/*
 * Calls the program's entry in the test's own process, feeds it timed keys, and turns the speaker
 * log and the screen into values a test can compare.
 */
#include "tests/support/session.h"

#include "shell/program.h"

namespace session {

int RunProgram(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"tonquill"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    // The closing null is left out of the argument count, hence the - 1.
    argv.push_back(nullptr);
    return RunTonquill(static_cast<int>(argv.size()) - 1, argv.data());
}

void Type(int64_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        headless::KeysAt(at + headless::Millis(static_cast<int64_t>(i)), text.substr(i, 1));
}

std::vector<Tone> Tones() {
    std::vector<Tone> tones;
    for (const headless::SpeakerEvent& event : headless::SpeakerLog()) {
        if (!tones.empty() && tones.back().hz == event.hz) continue;
        // A new state ends the stretch before it; until then its end is the current time.
        if (!tones.empty()) tones.back().end = event.micros;
        tones.push_back({event.micros, headless::Now(), event.hz});
    }
    return tones;
}

std::vector<uint8_t> Capture(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pixels.push_back(headless::Pixel(x, y));
    return pixels;
}

}  // namespace session
