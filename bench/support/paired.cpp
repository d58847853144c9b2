#include "bench/support/paired.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {
namespace {

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

void RunPaired(benchmark::State& state, double goal, const std::function<void()>& program,
               const std::function<void()>& limit, const std::function<void()>& prepare) {
    std::vector<double> ratios, programTimes, limitTimes;
    bool limitFirst = true;
    for (auto _ : state) {
        double limitTime = 0;
        if (limitFirst) limitTime = Seconds(limit);
        if (prepare) prepare();
        const double programTime = Seconds(program);
        if (!limitFirst) limitTime = Seconds(limit);
        limitFirst = !limitFirst;
        state.SetIterationTime(programTime);
        ratios.push_back(programTime / limitTime);
        programTimes.push_back(programTime);
        limitTimes.push_back(limitTime);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["goal"] = goal;
    state.counters["program_ms"] = Median(programTimes) * 1e3;
    state.counters["limit_ms"] = Median(limitTimes) * 1e3;
}

void ReportRatio(benchmark::State& state, double goal, double program, double limit) {
    state.counters["ratio"] = program / limit;
    state.counters["goal"] = goal;
}

}  // namespace bench
