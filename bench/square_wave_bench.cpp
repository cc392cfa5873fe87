// The speaker synthesiser at 48 kHz: a steady tone in the blocks its callers draw (the web
// page's audio thread 128 frames, the audio callback 512, the export 4096), and the piano's
// keys played one after another with a break between them, as a playback sounds them.
// Each shows the time a sample costs and its multiple of real time beside the
// target of 2000 times: fixed figures, which a busy neighbour on this machine moves, so
// they are not judged.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/target_reporter.h"
#include "platform/backend_rules.h"
#include "platform/sound/square_wave.h"
#include "screen/layout.h"
#include "tune/note_table.h"

namespace {

constexpr double TargetRealTime = 2000.0;
constexpr int ExportBlockFrames = 4096;

void CountSamples(benchmark::State& state, int64_t framesPerIteration) {
    const auto frames = static_cast<double>(state.iterations()) * static_cast<double>(framesPerIteration);
    // Seconds of audio per second spent: the library divides a rate counter by the time.
    state.counters["x_realtime"] = benchmark::Counter(frames / backend_rules::SampleRate, benchmark::Counter::kIsRate);
    // The time over the samples, shown in nanoseconds.
    state.counters["per_sample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["target_x"] = TargetRealTime;
}

// Arguments: the pitch in hertz and the frames of a block.
void BM_RenderTone(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(1));
    synth::SquareWave wave(backend_rules::SampleRate);
    wave.SetDivisor(synth::DivisorForHz(static_cast<uint16_t>(state.range(0))));
    std::vector<float> block(static_cast<std::size_t>(frames));
    for (auto _ : state) {
        wave.Render(block.data(), frames);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    CountSamples(state, frames);
}
BENCHMARK(BM_RenderTone)
    ->ArgNames({"hz", "frames"})
    ->Args({392, 128})
    ->Args({392, 512})
    ->Args({392, ExportBlockFrames})
    ->Args({109, 512})
    ->Unit(benchmark::kMicrosecond);

// Each key held 30 hundredths after a break of 3, in the export's blocks: the fades and
// the starts of the tones come in as often as in a playback.
void BM_RenderKeys(benchmark::State& state) {
    constexpr int HeldFrames = backend_rules::SampleRate * 30 / 100;
    constexpr int BreakFrames = backend_rules::SampleRate * 3 / 100;
    synth::SquareWave wave(backend_rules::SampleRate);
    std::vector<float> block(ExportBlockFrames);
    const auto render = [&](int frames) {
        for (int done = 0; done < frames; done += ExportBlockFrames) {
            wave.Render(block.data(), std::min(ExportBlockFrames, frames - done));
            benchmark::DoNotOptimize(block.data());
            benchmark::ClobberMemory();
        }
    };
    for (auto _ : state) {
        for (int16_t key = 1; key <= PianoKeys; ++key) {
            wave.Silence();
            render(BreakFrames);
            wave.SetDivisor(synth::DivisorForHz(KeyFrequency(key)));
            render(HeldFrames);
        }
    }
    CountSamples(state, int64_t{PianoKeys} * (HeldFrames + BreakFrames));
}
BENCHMARK(BM_RenderKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunJudgedBenchmarks(argc, argv); }
