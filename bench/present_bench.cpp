// A changed frame on its way to the window: palette indices to ARGB with the cursor over
// it (0.3 ms a frame, shown), the scaling into the window's pixels, and a whole-window
// present through SDL's window surface (on SDL's dummy video driver, so that what is timed
// is ours and not a display's). Each is judged against a memcpy of the bytes it writes,
// measured in the same run: the scaling at most 1.3 times as long at every size a window
// takes, the others at most 1.5 times.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/target_reporter.h"
#include "platform/graphics/frame.h"
#include "platform/graphics/framebuffer.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/scale.h"

namespace {

constexpr int W = framebuffer::Width;
constexpr int H = framebuffer::Height;
constexpr double MemcpyTarget = 1.5;
constexpr double ScaleTarget = 1.3;

// Windows smaller than the screen show it shrunk by a fraction: a little, by a fifth (a
// 500x400 window) and by nearly half.
constexpr int ShrunkSizes[][2] = {{600, 450}, {500, 375}, {340, 255}};

double FrameBytes(int scale) { return 4.0 * W * H * scale * scale; }
double OutputBytes(int w, int h) { return 4.0 * w * h; }

framebuffer::Pixels& Screen() {
    static framebuffer::Pixels screen = [] {
        framebuffer::Pixels s{};
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>((i * 7 + i / W) % 16);
        return s;
    }();
    return screen;
}

std::vector<uint32_t> ComposedFrame() {
    std::vector<uint32_t> frame(std::size_t{W} * H);
    presented::ComposeFrame(Screen(), {true, 320, 240}, frame.data());
    return frame;
}

void JudgeAgainstMemcpy(benchmark::State& state, double bytes, double target = MemcpyTarget) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["memcpy_bytes"] = bytes;
    state.counters["target_memcpy_x"] = target;
}

void BM_Memcpy(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["copied_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Memcpy)->Apply([](benchmark::internal::Benchmark* b) {
    for (const int k : {1, 2, 3, 4}) b->Arg(static_cast<int64_t>(FrameBytes(k)));
    for (const auto& [w, h] : ShrunkSizes) b->Arg(static_cast<int64_t>(OutputBytes(w, h)));
});

void BM_ToArgb(benchmark::State& state) {
    std::vector<uint32_t> frame(std::size_t{W} * H);
    for (auto _ : state) {
        framebuffer::ToArgb(Screen(), frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    JudgeAgainstMemcpy(state, FrameBytes(1));
}
BENCHMARK(BM_ToArgb);

void BM_ComposeFrame(benchmark::State& state) {
    std::vector<uint32_t> frame(std::size_t{W} * H);
    const presented::CursorSpot cursor{true, 320, 240};
    for (auto _ : state) {
        presented::ComposeFrame(Screen(), cursor, frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["target_ms"] = 0.3;
    JudgeAgainstMemcpy(state, FrameBytes(1));
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

// The whole screen scaled into a window of just the size it takes there.
void ScaleWholeScreen(benchmark::State& state, int w, int h) {
    const std::vector<uint32_t> frame = ComposedFrame();
    std::vector<uint32_t> out(static_cast<std::size_t>(w) * h);
    for (auto _ : state) {
        sdl::ScaleRect(frame.data(), {0, 0, W - 1, H - 1}, {0, 0, w, h}, out.data(), w);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    JudgeAgainstMemcpy(state, OutputBytes(w, h), ScaleTarget);
}

// By a whole factor.
void BM_ScaleRect(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    ScaleWholeScreen(state, W * k, H * k);
}
BENCHMARK(BM_ScaleRect)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

void BM_ScaleRectShrunk(benchmark::State& state) {
    ScaleWholeScreen(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_ScaleRectShrunk)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& [w, h] : ShrunkSizes) b->Args({w, h});
    })
    ->Unit(benchmark::kMicrosecond);

// A present of the whole window at scale 1: the frame scaled into the window surface and
// the surface handed to the video driver.
void BM_PresentWhole(benchmark::State& state) {
    SDL_Window* window = SDL_CreateWindow("present_bench", 0, 0, W, H, 0);
    if (window == nullptr || !sdl::OpenPresenter(window)) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    int ow = 0, oh = 0;
    sdl::OutputSize(ow, oh);
    const std::vector<uint32_t> frame = ComposedFrame();
    for (auto _ : state) {
        sdl::PresentWhole(frame.data(), {0, 0, W, H});
        benchmark::ClobberMemory();
    }
    sdl::ClosePresenter();
    SDL_DestroyWindow(window);
    JudgeAgainstMemcpy(state, 4.0 * ow * oh);
}
BENCHMARK(BM_PresentWhole)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const int code = bench::RunJudgedBenchmarks(argc, argv);
    SDL_Quit();
    return code;
}
