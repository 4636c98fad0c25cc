#pragma once
// Prints the runs as Google Benchmark does and keeps each benchmark's time per
// iteration (the mean when repeated), so a program can print ratios against a
// baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RunCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.iterations <= 0 || r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
            // Aggregates come after their repetitions, so the mean replaces them.
            perIteration_[r.run_name.str()] = r.GetAdjustedRealTime() * nanoseconds(r.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool has(const std::string& name) const { return perIteration_.count(name) != 0; }
    // Nanoseconds per iteration; 0 when the benchmark did not run.
    double get(const std::string& name) const {
        auto it = perIteration_.find(name);
        return it == perIteration_.end() ? 0.0 : it->second;
    }

private:
    static double nanoseconds(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
    std::map<std::string, double> perIteration_;
};

} // namespace bench
