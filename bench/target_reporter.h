// A console reporter that also holds each benchmark against its target, on the single
// run or on the median of repeated runs, since a spread or one noisy repetition says
// nothing: a "target_x" counter against the "x_realtime" counter (seconds of audio or
// playing time per second spent), a "target_ms" counter against the time an iteration
// took, or a "target_memcpy_x" counter against the time of the memcpy benchmark of the same
// bytes in the same run (a benchmark with a "copied_bytes" counter, registered before the
// ones judged against it; each of those names its bytes in a "memcpy_bytes" counter).
// These machines are shared and noisy, so only a target relative to a reference measured
// in the same run judges: a memcpy, or a "target_ms" beside the "reference_ms" it was
// worked out from. A fixed figure (a multiple of real time, a time without a reference)
// is shown beside its target, not judged. RunJudgedBenchmarks exits non-zero on a miss.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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
            if (const auto bytes = run.counters.find("copied_bytes"); bytes != run.counters.end())
                memcpySeconds_[bytes->second.value] = Seconds(run);
            if (const auto target = run.counters.find("target_x"); target != run.counters.end())
                JudgeFactor(run, target->second.value);
            if (const auto target = run.counters.find("target_ms"); target != run.counters.end())
                JudgeTime(run, target->second.value);
            if (const auto target = run.counters.find("target_memcpy_x"); target != run.counters.end())
                JudgeAgainstMemcpy(run, target->second.value);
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
        Verdict(run, factor->second.value >= target, false, "%.0fx real time, target %.0fx", factor->second.value,
                target);
    }

    void JudgeTime(const Run& run, double targetMillis) {
        if (run.error_occurred) {
            missed_ = true;
            return;
        }
        const double millis = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
        Verdict(run, millis <= targetMillis, run.counters.count("reference_ms") > 0, "%.3f ms, target %.3f ms", millis,
                targetMillis);
    }

    static double Seconds(const Run& run) {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void JudgeAgainstMemcpy(const Run& run, double target) {
        const auto bytes = run.counters.find("memcpy_bytes");
        const auto reference =
            bytes == run.counters.end() ? memcpySeconds_.end() : memcpySeconds_.find(bytes->second.value);
        if (run.error_occurred || reference == memcpySeconds_.end()) {
            missed_ = true;
            GetOutputStream() << run.benchmark_name() << ": no memcpy of its bytes measured: MISSED\n";
            return;
        }
        const double ratio = Seconds(run) / reference->second;
        char figures[160];
        std::snprintf(figures, sizeof figures, "%.1f us, memcpy of the same %.0f bytes %.1f us: %.2fx, target %.2fx",
                      Seconds(run) * 1e6, bytes->second.value, reference->second * 1e6, ratio, target);
        GetOutputStream() << run.benchmark_name() << ": " << figures << ": " << (ratio <= target ? "met" : "MISSED")
                          << "\n";
        if (ratio > target) missed_ = true;
    }

    void Verdict(const Run& run, bool met, bool judged, const char* format, double measured, double target) {
        char figures[120];
        std::snprintf(figures, sizeof figures, format, measured, target);
        GetOutputStream() << run.benchmark_name() << ": " << figures << ": " << (met ? "met" : judged ? "MISSED" : "missed")
                          << (judged ? "" : " (a fixed figure: shown, not judged)") << "\n";
        if (judged && !met) missed_ = true;
    }

    bool missed_ = false;
    std::map<double, double> memcpySeconds_;  // bytes copied -> seconds per copy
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
