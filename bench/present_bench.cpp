// One changed frame made ready for the window: palette indices to ARGB, with the cursor
// drawn over it. Target: 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/target_reporter.h"
#include "platform/framebuffer.h"
#include "platform/sdl/frame.h"

namespace {

void BM_ComposeFrame(benchmark::State& state) {
    framebuffer::Pixels screen{};
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
    std::vector<uint32_t> frame(framebuffer::Width * framebuffer::Height);
    const sdl::CursorSpot cursor{true, 320, 240};
    for (auto _ : state) {
        sdl::ComposeFrame(screen, cursor, frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["target_ms"] = 0.3;
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunJudgedBenchmarks(argc, argv); }
