#pragma once
// Prints the runs as Google Benchmark does (the aggregates only, for repeated
// ones) and keeps every sample's CPU time per iteration, so a program can print
// medians, their spread and ratios against a baseline measured in the same
// run. Targets are checked against the ratio of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// How many times each benchmark without its own count is repeated.
constexpr int kRepetitions = 5;

struct Sample {
    std::size_t count = 0;
    double median = 0.0;  // nanoseconds per iteration
    double spread = 0.0;  // (max - min) / median
};

class RunCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median" || r.aggregate_name == "cv") shown.push_back(r);
                continue;
            }
            if (r.repetitions <= 1) shown.push_back(r);
            if (r.iterations <= 0 || r.error_occurred) continue;
            // CPU time of the benchmark's thread: the machine may be shared,
            // and every figure here is work on one thread.
            samples_[r.run_name.str()].push_back(r.GetAdjustedCPUTime() * nanoseconds(r.time_unit));
        }
        ConsoleReporter::ReportRuns(shown);
    }
    // The first benchmark whose name is `prefix` or starts with `prefix` and a slash.
    std::string find(const std::string& prefix) const {
        for (const auto& [name, _] : samples_)
            if (name == prefix || name.rfind(prefix + "/", 0) == 0) return name;
        return prefix;
    }
    bool has(const std::string& name) const { return samples_.count(find(name)) != 0; }
    Sample sample(const std::string& name) const {
        auto it = samples_.find(find(name));
        if (it == samples_.end() || it->second.empty()) return {};
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        return {n, median, median > 0 ? (v.back() - v.front()) / median : 0.0};
    }
    // Median nanoseconds per iteration; 0 when the benchmark did not run.
    double get(const std::string& name) const { return sample(name).median; }

    // "what   ratio x (spread of subject / of baseline)  (target <= t) ok|OVER"; the
    // subject's median less `offset` nanoseconds. False when over the target.
    bool ratio(const char* what, const std::string& subject, const std::string& baseline, double target,
               double offset = 0.0) const {
        const Sample s = sample(subject), b = sample(baseline);
        if (!s.count || !b.count || b.median <= 0) return true;
        const double r = (s.median - offset) / b.median;
        std::printf("%-62s %7.2fx (spread %4.1f%% / %4.1f%%)  (target <= %.2fx) %s\n", what, r, s.spread * 100,
                    b.spread * 100, target, r <= target ? "ok" : "OVER");
        return r <= target;
    }

private:
    static double nanoseconds(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }
    std::map<std::string, std::vector<double>> samples_;
};

// Google Benchmark's arguments with `defaults` added where the command line
// gives none of the same name.
inline void initialize(int& argc, char**& argv,
                       std::vector<std::string> defaults = {"--benchmark_repetitions=" +
                                                            std::to_string(kRepetitions)}) {
    static std::vector<char*> args;
    static std::vector<std::string> added;
    args.assign(argv, argv + argc);
    added.clear();
    for (std::string& d : defaults) {
        const std::string name = d.substr(0, d.find('='));
        bool given = false;
        for (char* a : args) given = given || std::string(a).rfind(name, 0) == 0;
        if (!given) added.push_back(std::move(d));
    }
    for (std::string& a : added) args.push_back(a.data());
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
}

}  // namespace bench
