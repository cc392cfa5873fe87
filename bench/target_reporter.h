// A console reporter that also judges each benchmark carrying a "target_x" counter: its
// "x_realtime" counter (seconds of audio or playing time per second spent) against that
// target, on the single run or on the median of repeated runs, since a spread or one
// noisy repetition says nothing. RunJudgedBenchmarks exits non-zero on a miss.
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
            const bool judged = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                                  : run.repetitions <= 1;
            const auto target = run.counters.find("target_x");
            if (!judged || target == run.counters.end()) continue;
            const auto factor = run.counters.find("x_realtime");
            if (run.error_occurred || factor == run.counters.end()) {
                missed_ = true;
                continue;
            }
            const bool met = factor->second.value >= target->second.value;
            char verdict[200];
            std::snprintf(verdict, sizeof verdict, "%s: %.0fx real time, target %.0fx: %s\n",
                          run.benchmark_name().c_str(), factor->second.value, target->second.value,
                          met ? "met" : "MISSED");
            GetOutputStream() << verdict;
            if (!met) missed_ = true;
        }
    }
    bool Missed() const { return missed_; }

private:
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
