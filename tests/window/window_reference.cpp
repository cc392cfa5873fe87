// Renders, on the headless machine, the screens that the real-window scenarios expect,
// as binary PPM files: the window must show exactly these pixels (cursor aside).
//
//   window_reference OUTDIR   makes OUTDIR and writes start.ppm, message.ppm and played.ppm
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/headless/headless.h"
#include "shell/program.h"

namespace {

using headless::Centis;

const std::string Escape = "\x1b";
std::string Alt(char scanCode) { return std::string(1, '\0') + scanCode; }

bool WritePpm(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", framebuffer::Width, framebuffer::Height);
    for (int y = 0; y < framebuffer::Height; ++y) {
        for (int x = 0; x < framebuffer::Width; ++x) {
            const uint32_t rgb = framebuffer::ArgbOf(headless::Pixel(x, y));
            const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                            static_cast<unsigned char>(rgb)};
            std::fwrite(bytes, 1, 3, out);
        }
    }
    return std::fclose(out) == 0;
}

using Keys = std::vector<std::pair<int64_t, std::string>>;

// Runs the program with `args` and `keys`, writes the screen to `path` at virtual time `at`
// and presses Escape at `quitAt`; false unless the picture was written and the run ended
// by itself.
bool Render(const std::vector<std::string>& args, const Keys& keys, int64_t at, int64_t quitAt,
            const std::string& path) {
    headless::Reset();
    for (const auto& [when, bytes] : keys) headless::KeysAt(when, bytes);
    bool written = false;
    headless::CallAt(at, [&] { written = WritePpm(path); });
    headless::KeysAt(quitAt, Escape);
    std::vector<const char*> argv{"tonquill"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const int code = RunTonquill(static_cast<int>(argv.size()) - 1, argv.data());
    if (!written || code != 0 || headless::TimedOut()) {
        std::fprintf(stderr, "window_reference: %s not rendered (exit code %d)\n", path.c_str(), code);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_reference OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    bool ok = Render({}, {}, Centis(30), Centis(40), dir + "/start.ppm");
    // Halfway through the half-second message about a file that cannot be opened.
    ok = Render({dir + "/no-such-tune.zel"}, {}, Centis(25), Centis(100), dir + "/message.ppm") && ok;
    // A take of four notes, stopped and played back: the screen once playback is over.
    const Keys take = {
        {Centis(10), Alt(19)}, {Centis(60), "w"},      {Centis(100), "e"},     {Centis(160), "1"},
        {Centis(190), "2"},    {Centis(240), Alt(31)}, {Centis(280), Alt(25)},
    };
    ok = Render({}, take, Centis(700), Centis(710), dir + "/played.ppm") && ok;
    return ok ? 0 : 1;
}
