#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>

namespace bench {

// Times the program's own path and its physical limit side by side: one run of
// each per iteration, their order swapped every iteration, so that drift of the
// shared machine and cache warmth fall on both alike. `prepare` runs untimed
// before each run of the program (restoring a deleted file, say). The
// iteration time reported is the program's; the counters are the median of
// the per-iteration ratios program / limit, the goal for it, and the median
// times of both in milliseconds.
void RunPaired(benchmark::State& state, double goal, const std::function<void()>& program,
               const std::function<void()>& limit, const std::function<void()>& prepare = {});

// Reports a ratio measured once (resident memory, say) with its goal.
void ReportRatio(benchmark::State& state, double goal, double program, double limit);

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
