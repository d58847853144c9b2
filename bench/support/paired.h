#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A physical limit a measure is held against: its name in the report, the
// goal for the ratio program / limit, the work itself, and what sets each
// run of it up, untimed (may be empty).
struct Limit {
    std::string name;
    double goal;
    std::function<void()> run;
    std::function<void()> prepare = {};
};

// Times the program's own path and its physical limits side by side: one run
// of each per iteration, the limits before the program and after it in turn,
// so that drift of the shared machine and cache warmth fall on all alike.
// `prepare` runs untimed before each run of the program (restoring a deleted
// file, say). The iteration time reported is the program's. The label lists
// the limits' names; for each limit "<name>.ratio" is the median of the
// per-iteration ratios, "<name>.low" and "<name>.high" their 10th and 90th
// percentiles (the spread of the repetitions), "<name>.goal" its goal and
// "<name>.ms" its median time; "program_ms" is the program's median time.
void RunPaired(benchmark::State& state, const std::function<void()>& program,
               const std::vector<Limit>& limits, const std::function<void()>& prepare = {});

// Reports a ratio measured once (resident memory, say) against the limit
// `name`, with the same counters as RunPaired.
void ReportRatio(benchmark::State& state, const std::string& name, double goal, double program,
                 double limit);

// Registers one measure: timed by RunPaired or ReportRatio (manual time),
// a fixed number of iterations, shown in milliseconds.
template <typename... Arguments>
void RegisterMeasure(const char* name, int iterations, Arguments&&... arguments) {
    benchmark::RegisterBenchmark(name, std::forward<Arguments>(arguments)...)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
