// Drawing the whole main screen, shown beside the 2 ms it should take.
#include <benchmark/benchmark.h>

#include "bench/target_reporter.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen/main_screen.h"
#include "tests/support/graphics.h"

namespace {

// No reference_ms counter goes with it, so the reporter prints met or missed, and a slow draw
// leaves the exit code at 0.
constexpr double TargetMillis = 2.0;

void BM_DrawMainScreen(benchmark::State& state) {
    headless::Reset();
    if (!testsupport::StartGraphics()) {
        state.SkipWithError("graphics mode did not come up");
        return;
    }
    for (auto _ : state) {
        // Set before each draw, so that all of them start from the same text style whatever the
        // last one left.
        graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
        DrawMainScreen();
        benchmark::ClobberMemory();
    }
    state.counters["target_ms"] = TargetMillis;
}
BENCHMARK(BM_DrawMainScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunJudgedBenchmarks(argc, argv); }
