// The speaker synthesiser as the audio callback drives it (512-frame blocks at 48 kHz),
// shown beside its target of 2000 times real time: a fixed figure, which a busy neighbour
// on this machine moves, so it is not judged.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/target_reporter.h"
#include "platform/backend_rules.h"
#include "platform/sound/square_wave.h"

namespace {

constexpr int BlockFrames = 512;
constexpr double TargetRealTime = 2000.0;

void BM_RenderTone(benchmark::State& state) {
    synth::SquareWave wave(backend_rules::SampleRate);
    wave.SetDivisor(synth::DivisorForHz(392));
    std::vector<float> block(BlockFrames);
    for (auto _ : state) {
        wave.Render(block.data(), BlockFrames);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    // Seconds of audio per second spent: the library divides a rate counter by the time.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * BlockFrames / backend_rules::SampleRate, benchmark::Counter::kIsRate);
    state.counters["target_x"] = TargetRealTime;
}
BENCHMARK(BM_RenderTone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunJudgedBenchmarks(argc, argv); }
