// The speaker synthesiser as the audio callback drives it (512-frame blocks at 48 kHz),
// against its target of 2000 times real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/square_wave.h"

namespace {

constexpr int SampleRate = 48000;
constexpr int BlockFrames = 512;
constexpr double TargetRealTime = 2000.0;

void BM_RenderTone(benchmark::State& state) {
    synth::SquareWave wave(SampleRate);
    wave.SetDivisor(synth::DivisorForHz(392));
    std::vector<float> block(BlockFrames);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        wave.Render(block.data(), BlockFrames);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;

    const double audioSeconds =
        static_cast<double>(state.iterations()) * BlockFrames / SampleRate;
    const double realTime = audioSeconds / spent.count();
    state.counters["x_realtime"] = realTime;
    state.counters["target_x"] = TargetRealTime;
    state.SetItemsProcessed(state.iterations() * BlockFrames);
    if (realTime < TargetRealTime) {
        state.SkipWithError(("only " + std::to_string(realTime) + "x real time, below the " +
                             std::to_string(TargetRealTime) + "x target")
                                .c_str());
    }
}
BENCHMARK(BM_RenderTone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
