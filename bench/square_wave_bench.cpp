// The speaker synthesiser as the audio callback drives it (512-frame blocks at 48 kHz),
// against its target of 2000 times real time. Exits non-zero when a run falls short.
#include <benchmark/benchmark.h>

#include <cstdio>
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
    for (auto _ : state) {
        wave.Render(block.data(), BlockFrames);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    // Seconds of audio per second spent: the library divides a rate counter by the time.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * BlockFrames / SampleRate,
        benchmark::Counter::kIsRate);
    state.counters["target_x"] = TargetRealTime;
}
BENCHMARK(BM_RenderTone)->Unit(benchmark::kMicrosecond);

// The console table, plus a verdict on the real-time factor: of the single run, or of the
// median when the runs are repeated (a spread or a lone noisy repetition says nothing).
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool judged = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                                  : run.repetitions <= 1;
            if (!judged) continue;
            if (run.error_occurred) {
                missed_ = true;
                continue;
            }
            const auto found = run.counters.find("x_realtime");
            if (found == run.counters.end()) continue;
            const double factor = found->second.value;
            const bool met = factor >= TargetRealTime;
            std::printf("%s: %.0fx real time, target %.0fx: %s\n",
                        run.benchmark_name().c_str(), factor, TargetRealTime,
                        met ? "met" : "MISSED");
            if (!met) missed_ = true;
        }
    }
    bool Missed() const { return missed_; }

private:
    bool missed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Missed() ? 1 : 0;
}
