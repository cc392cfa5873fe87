// tonquill-export on a full tune (601 slots, as a whole recording leaves them), against
// a reference measured in the same run: the same WAV written by libsndfile from samples
// already made, and put on the disk. The export is the recorder's playback, the synthesis
// and that write, and may take at most two and a half times as long: its own work may
// cost one and a half times the writing (the synthesis alone costs about a third of the
// writing). The parts of the export are measured too, each with its multiple of real time,
// to show where the time goes. Exits non-zero when the target is missed.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/target_reporter.h"
#include "platform/backend_rules.h"
#include "tools/audio_export.h"
#include "tools/export_command.h"
#include "tools/recorder_run.h"
#include "tools/import/schedule.h"
#include "tools/tune_input.h"
#include "tune/note_table.h"

namespace {

constexpr double TargetTimesReference = 2.5;

// A tune as a long recording leaves it: the fifteen piano keys with now and then a rest,
// a new event every 5 to 60 hundredths, the first with no delay.
struct FullTune {
    std::filesystem::path directory;
    std::string path;
    TuneImage tune{};
    double playingSeconds = 0;

    FullTune() {
        directory = std::filesystem::temp_directory_path() / ("tonquill-export-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
        path = (directory / "full.zel").string();
        std::vector<char> bytes(FileMagic, FileMagic + FileMagicLength);
        uint32_t state = 12345;
        for (int slot = 0; slot <= MaxNoteIndex; ++slot) {
            state = state * 1664525u + 1013904223u;
            const uint16_t delay = slot == 0 ? 0 : static_cast<uint16_t>(5 + (state >> 8) % 56);
            const uint16_t hz = (state >> 20) % 8 == 0 ? 0 : KeyFrequency(static_cast<int16_t>(1 + (state >> 24) % 15));
            for (uint16_t field : {delay, hz}) {
                bytes.push_back(static_cast<char>(field & 0xFF));
                bytes.push_back(static_cast<char>(field >> 8));
            }
        }
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        tune = exporter::ReadTune(path).tune;
        playingSeconds = static_cast<double>(exporter::PlaybackSchedule(tune).totalCentis) / 100.0;
    }
    ~FullTune() { std::filesystem::remove_all(directory); }
};

const FullTune& Tune() {
    static const FullTune tune;
    return tune;
}

// Seconds of the tune handled per second spent.
void CountRealTime(benchmark::State& state) {
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * Tune().playingSeconds,
                                                      benchmark::Counter::kIsRate);
}

// The tune's length of 16-bit mono samples written as a WAV by libsndfile, in the blocks
// the export writes, and flushed to the disk as the export flushes its file: the fastest
// of five, in milliseconds.
double ReferenceMillis() {
    const std::string out = (Tune().directory / "reference.wav").string();
    const auto frames = static_cast<sf_count_t>(Tune().playingSeconds * backend_rules::SampleRate);
    std::vector<short> block(1 << 16);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<short>(i % 109 < 55 ? 6000 : -6000);
    double fastest = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        SF_INFO info{};
        info.samplerate = backend_rules::SampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* sound = sf_open(out.c_str(), SFM_WRITE, &info);
        if (sound == nullptr) return 0;
        bool written = true;
        for (sf_count_t done = 0; written && done < frames;) {
            const sf_count_t n = std::min<sf_count_t>(static_cast<sf_count_t>(block.size()), frames - done);
            written = sf_writef_short(sound, block.data(), n) == n;
            done += n;
        }
        sf_write_sync(sound);
        sf_close(sound);
        // A disk that refuses the bytes gives no reference, not a fast one.
        if (!written) return 0;
        fastest = std::min(fastest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
}

void Export(benchmark::State& state, const char* name) {
    const std::string out = (Tune().directory / name).string();
    std::ostringstream ignored;
    for (auto _ : state) {
        if (exporter::RunExport({"wav", Tune().path, "-o", out}, ignored, ignored) != exporter::ExitDone) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}

void BM_ExportWav(benchmark::State& state) {
    const double reference = ReferenceMillis();
    if (reference <= 0) {
        state.SkipWithError("the reference WAV could not be written");
        return;
    }
    Export(state, "full.wav");
    CountRealTime(state);
    state.counters["reference_ms"] = reference;
    state.counters["target_ms"] = TargetTimesReference * reference;
}
// The machine is shared with whatever else runs, so the verdict goes by the median of
// five runs, not by one that a neighbour slowed.
BENCHMARK(BM_ExportWav)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ExportFlac(benchmark::State& state) {
    Export(state, "full.flac");
    CountRealTime(state);
}
BENCHMARK(BM_ExportFlac)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recorder's playback on the headless machine, alone.
void BM_CapturePlayback(benchmark::State& state) {
    exporter::PlaybackLog log;
    std::string problem;
    for (auto _ : state) {
        if (!exporter::CapturePlayback(Tune().path, Tune().tune, log, problem)) {
            state.SkipWithError(problem.c_str());
            break;
        }
        benchmark::DoNotOptimize(log.events.data());
    }
    CountRealTime(state);
}
BENCHMARK(BM_CapturePlayback)->Unit(benchmark::kMillisecond);

// The speaker log through the synthesiser, alone, into memory.
void BM_RenderPlayback(benchmark::State& state) {
    exporter::PlaybackLog log;
    std::string problem;
    if (!exporter::CapturePlayback(Tune().path, Tune().tune, log, problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        exporter::RenderPlayback(log, [&sum](const float* samples, int frames) {
            sum += samples[frames - 1];
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    CountRealTime(state);
}
BENCHMARK(BM_RenderPlayback)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunJudgedBenchmarks(argc, argv); }
