// The least a program can do to show the recorder's first frame with SDL: a 640x480
// window, the start screen (a binary PPM from window_reference) copied into its surface,
// then a silent audio device opened as the recorder opens its own, and events waited for.
// The start-up probe measures the recorder's first frame and peak memory against it.
//
//   startup_reference START.ppm
#include <SDL.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

bool ReadPpm(const char* path, std::vector<unsigned char>& rgb) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    int w = 0, h = 0, max = 0;
    const bool header = std::fscanf(in, "P6 %d %d %d", &w, &h, &max) == 3 && std::fgetc(in) != EOF;
    rgb.resize(std::size_t{3} * W * H);
    const bool ok = header && w == W && h == H && max == 255 && std::fread(rgb.data(), 1, rgb.size(), in) == rgb.size();
    std::fclose(in);
    return ok;
}

void Show(SDL_Window* window, const std::vector<unsigned char>& rgb) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr) return;
    SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_RGB24, rgb.data(), 3 * W, s->format->format, s->pixels, s->pitch);
    SDL_UpdateWindowSurface(window);
}

void SDLCALL Silence(void*, Uint8* stream, int len) { SDL_memset(stream, 0, static_cast<std::size_t>(len)); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned char> rgb;
    if (argc != 2 || !ReadPpm(argv[1], rgb)) {
        std::fprintf(stderr, "usage: startup_reference START.ppm (640x480)\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "startup_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Start reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W, H, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "startup_reference: %s\n", SDL_GetError());
        return 1;
    }
    Show(window, rgb);
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Silence;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT)
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) Show(window, rgb);
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_Quit();
    return 0;
}
