// tonquill-import on a MIDI file of 16 MB, against its target: well under a second, that
// is at most 20 times as long as copying the same bytes and reading them once over, which
// is measured in the same run as the reference. Exits non-zero when the target is missed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <vector>

#include "bench/target_reporter.h"
#include "tests/support/midi_bytes.h"
#include "tools/import/import_tune.h"

namespace {

constexpr double TargetTimesReference = 20;
constexpr std::size_t FileBytes = 16u << 20;

// Format 1 at 480 ticks a quarter: a tempo track with a change every bar, then piano
// tracks of chords under a melody in running status, until the file is 16 MB.
const testsupport::Bytes& BigFile() {
    static const testsupport::Bytes file = [] {
        std::vector<testsupport::TickEvent> tempi;
        for (uint32_t bar = 0; bar < 4000; ++bar)
            tempi.push_back(testsupport::TempoAt(bar * 1920, 400000 + bar % 7 * 50000));
        std::vector<testsupport::Bytes> tracks = {testsupport::MidiTrackOf({}, tempi)};
        std::size_t size = tracks[0].size();
        uint32_t state = 7;
        for (uint8_t channel = 0; size < FileBytes - 64; channel = (channel + 1) % 8) {
            std::vector<testsupport::TickNote> notes;
            for (uint32_t tick = 0; notes.size() < 100000; tick += 120) {
                state = state * 1664525u + 1013904223u;
                const uint8_t key = static_cast<uint8_t>(48 + (state >> 24) % 36);
                notes.push_back({tick, tick + 100 + (state >> 8) % 200, channel, key});
                if ((state >> 16) % 3 == 0) notes.push_back({tick, tick + 240, channel, static_cast<uint8_t>(key - 7)});
            }
            testsupport::Bytes track = testsupport::MidiTrackOf(notes);
            if (size + track.size() > FileBytes) break;
            size += track.size();
            tracks.push_back(std::move(track));
        }
        return testsupport::MidiFile(1, 480, tracks);
    }();
    return file;
}

// The same bytes copied and summed: the fastest of five, in milliseconds.
double ReferenceMillis(const testsupport::Bytes& file) {
    testsupport::Bytes copy(file.size());
    double fastest = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(std::accumulate(copy.begin(), copy.end(), 0u));
        fastest = std::min(fastest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
}

void BM_ImportMidi16MB(benchmark::State& state) {
    const testsupport::Bytes& file = BigFile();
    const double reference = ReferenceMillis(file);
    for (auto _ : state) {
        const importer::ImportResult result = importer::ImportTune(file, {});
        if (result.problem != importer::ImportProblem::None) {
            state.SkipWithError(result.reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.tuneFile.data());
    }
    state.counters["reference_ms"] = reference;
    state.counters["target_ms"] = TargetTimesReference * reference;
    state.counters["file_MB"] = static_cast<double>(file.size()) / (1 << 20);
}
// The median of five runs: the machine is shared.
BENCHMARK(BM_ImportMidi16MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return bench::RunJudgedBenchmarks(argc, argv); }
