#include "bench/support/paired.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace bench {
namespace {

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value below which `fraction` of `values` lie (nearest rank).
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const auto rank =
        static_cast<std::ptrdiff_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + rank, values.end());
    return values[static_cast<std::size_t>(rank)];
}

// The label names the limits in order; scripts/bench reads it back.
void LabelLimits(benchmark::State& state, const std::vector<std::string>& names) {
    std::string label;
    for (const std::string& name : names) label += (label.empty() ? "" : ",") + name;
    state.SetLabel(label);
}

void ReportLimit(benchmark::State& state, const Limit& limit, const std::vector<double>& ratios,
                 const std::vector<double>& times) {
    state.counters[limit.name + ".ratio"] = Percentile(ratios, 0.5);
    state.counters[limit.name + ".low"] = Percentile(ratios, 0.1);
    state.counters[limit.name + ".high"] = Percentile(ratios, 0.9);
    state.counters[limit.name + ".goal"] = limit.goal;
    state.counters[limit.name + ".ms"] = Percentile(times, 0.5) * 1e3;
}

}  // namespace

void RunPaired(benchmark::State& state, const std::function<void()>& program,
               const std::vector<Limit>& limits, const std::function<void()>& prepare) {
    std::vector<double> programTimes;
    std::vector<std::vector<double>> limitTimes(limits.size()), ratios(limits.size());
    bool limitsFirst = true;
    for (auto _ : state) {
        std::vector<double> times(limits.size());
        const auto runLimits = [&] {
            for (std::size_t i = 0; i < limits.size(); ++i) {
                if (limits[i].prepare) limits[i].prepare();
                times[i] = Seconds(limits[i].run);
            }
        };
        if (limitsFirst) runLimits();
        if (prepare) prepare();
        const double programTime = Seconds(program);
        if (!limitsFirst) runLimits();
        limitsFirst = !limitsFirst;
        state.SetIterationTime(programTime);
        programTimes.push_back(programTime);
        for (std::size_t i = 0; i < limits.size(); ++i) {
            limitTimes[i].push_back(times[i]);
            ratios[i].push_back(programTime / times[i]);
        }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < limits.size(); ++i) {
        ReportLimit(state, limits[i], ratios[i], limitTimes[i]);
        names.push_back(limits[i].name);
    }
    LabelLimits(state, names);
    state.counters["program_ms"] = Percentile(programTimes, 0.5) * 1e3;
}

void ReportRatio(benchmark::State& state, const std::string& name, double goal, double program,
                 double limit) {
    const double ratio = program / limit;
    state.counters[name + ".ratio"] = state.counters[name + ".low"] =
        state.counters[name + ".high"] = ratio;
    state.counters[name + ".goal"] = goal;
    LabelLimits(state, {name});
}

}  // namespace bench
