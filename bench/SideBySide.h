#pragma once
// Runs a program's benchmarks with interleaved repetitions (so that a change of machine load
// hits every benchmark alike) and keeps the median of each, for the comparison table the
// program prints after the run. Flags given on the command line override the defaults.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            m_Seconds[name] = run.GetAdjustedRealTime() * UnitSeconds(run.time_unit);
            m_Counters[name] = run.counters;
        }
    }

    // Median real time of one iteration of benchmark `name` ("BM_X/8192"); NaN when it did not run.
    double Seconds(const std::string& name) const {
        const auto it = m_Seconds.find(name);
        return it == m_Seconds.end() ? std::nan("") : it->second;
    }
    // Median of a user counter, NaN when absent.
    double Counter(const std::string& name, const std::string& counter) const {
        const auto it = m_Counters.find(name);
        if (it == m_Counters.end()) return std::nan("");
        const auto c = it->second.find(counter);
        return c == it->second.end() ? std::nan("") : c->second.value;
    }

private:
    static double UnitSeconds(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1.0;
        }
    }
    std::map<std::string, double> m_Seconds;
    std::map<std::string, benchmark::UserCounters> m_Counters;
};

// Runs the benchmarks with `defaults` before the command line's own flags, then hands the
// medians to `print`.
inline int RunSideBySide(int argc, char** argv, std::vector<std::string> defaults,
                         const std::function<void(const MedianCollector&)>& print) {
    defaults.insert(defaults.begin(),
                    {"--benchmark_enable_random_interleaving=true", "--benchmark_display_aggregates_only=true"});
    std::vector<char*> args = {argv[0]};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n");
    print(collector);
    benchmark::Shutdown();
    return 0;
}

// The arguments without `--<name>=…`, whose value (anything but "false" or "0") goes to `value`.
inline std::vector<char*> TakeSwitch(int argc, char** argv, const std::string& name, bool& value) {
    const std::string prefix = "--" + name + "=";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(prefix, 0) == 0) {
            const std::string v = a.substr(prefix.size());
            value = v != "false" && v != "0";
        } else {
            rest.push_back(argv[i]);
        }
    }
    return rest;
}

// "12.3" style figures for the tables; "-" for what did not run.
inline std::string Figure(double v, int decimals = 2) {
    if (std::isnan(v)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace bench
