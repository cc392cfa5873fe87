// Drawing the whole main screen, against its target of 2 ms.
#include <benchmark/benchmark.h>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "screen/main_screen.h"

namespace {

constexpr double TargetMillis = 2.0;

void StartGraphics() {
    headless::Reset();
    platform::StartMachine();
    int16_t driver = graph::VGA, mode = graph::VGAHi;
    graph::RegisterBGIdriver(graph::EgaVgaDriver());
    graph::RegisterBGIfont(graph::SmallStrokeFont());
    graph::RegisterBGIfont(graph::GothicStrokeFont());
    graph::InitGraph(driver, mode, " ");
}

void BM_DrawMainScreen(benchmark::State& state) {
    StartGraphics();
    for (auto _ : state) {
        graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
        DrawMainScreen();
        benchmark::ClobberMemory();
    }
    state.counters["target_ms"] = TargetMillis;
}
BENCHMARK(BM_DrawMainScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
