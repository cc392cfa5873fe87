// The shortest way from a key to a tone that SDL allows, with the recorder's audio
// settings (48 kHz, mono floats) and a buffer of 512 frames or as many as asked for: W
// starts a 112 Hz square wave in the audio callback, space stops it. The window waits for
// events and shows a black picture. The latency probe measures the recorder against it.
//
//   latency_reference [FRAMES]   (renderer chosen by SDL, or as SDL_RENDER_DRIVER says)
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rate = 48000;
constexpr float Level = 0.25f;
std::atomic<int> hz{0};

void SDLCALL Fill(void*, Uint8* stream, int len) {
    static double phase = 0.0;
    auto* out = reinterpret_cast<float*>(stream);
    const int tone = hz.load(std::memory_order_relaxed);
    for (int i = 0; i < len / static_cast<int>(sizeof(float)); ++i) {
        out[i] = tone == 0 ? 0.0f : (phase < 0.5 ? Level : -Level);
        phase += static_cast<double>(tone) / Rate;
        if (phase >= 1.0) phase -= 1.0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 512;
    if (frames <= 0 || frames > 8192) {
        std::fprintf(stderr, "latency_reference: %s is no buffer size\n", argv[1]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "latency_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Latency reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_AudioSpec want{};
    want.freq = Rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(frames);
    want.callback = Fill;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (renderer == nullptr || device == 0) {
        std::fprintf(stderr, "latency_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    SDL_Event e;
    bool running = true;
    while (running && SDL_WaitEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_w) hz.store(112);
                if (e.key.keysym.sym == SDLK_SPACE) hz.store(0);
                if (e.key.keysym.sym == SDLK_ESCAPE) running = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
                    SDL_RenderClear(renderer);
                    SDL_RenderPresent(renderer);
                }
                break;
            default: break;
        }
    }
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return 0;
}
