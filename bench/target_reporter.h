// A console reporter that also judges each benchmark against its target, on the single
// run or on the median of repeated runs, since a spread or one noisy repetition says
// nothing: a "target_x" counter against the "x_realtime" counter (seconds of audio or
// playing time per second spent), a "target_ms" counter against the time an iteration
// took. RunJudgedBenchmarks exits non-zero on a miss.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ostream>
#include <vector>

namespace bench {

class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool judged =
                run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : run.repetitions <= 1;
            if (!judged) continue;
            if (const auto target = run.counters.find("target_x"); target != run.counters.end())
                JudgeFactor(run, target->second.value);
            if (const auto target = run.counters.find("target_ms"); target != run.counters.end())
                JudgeTime(run, target->second.value);
        }
    }
    bool Missed() const { return missed_; }

private:
    void JudgeFactor(const Run& run, double target) {
        const auto factor = run.counters.find("x_realtime");
        if (run.error_occurred || factor == run.counters.end()) {
            missed_ = true;
            return;
        }
        Verdict(run, factor->second.value >= target, "%.0fx real time, target %.0fx", factor->second.value, target);
    }

    void JudgeTime(const Run& run, double targetMillis) {
        if (run.error_occurred) {
            missed_ = true;
            return;
        }
        const double millis = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
        Verdict(run, millis <= targetMillis, "%.3f ms, target %.3f ms", millis, targetMillis);
    }

    void Verdict(const Run& run, bool met, const char* format, double measured, double target) {
        char figures[120];
        std::snprintf(figures, sizeof figures, format, measured, target);
        GetOutputStream() << run.benchmark_name() << ": " << figures << ": " << (met ? "met" : "MISSED") << "\n";
        if (!met) missed_ = true;
    }

    bool missed_ = false;
};

inline int RunJudgedBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Missed() ? 1 : 0;
}

}  // namespace bench
