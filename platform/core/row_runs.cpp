#include "platform/core/row_runs.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/worker_pool.h"

namespace platform {
namespace {

// A few runs per thread, so a thread the scheduler holds up leaves its share
// to the others instead of keeping the whole job waiting.
constexpr int kRunsPerThread = 4;

}  // namespace

void ForEachRowRun(int rows, std::size_t totalBytes, std::size_t bytesPerRun,
                   const std::function<void(int begin, int end)>& work) {
    if (rows <= 0) return;
    static const int kMostRuns = UsableCores() * kRunsPerThread;
    const auto runs = static_cast<int>(
        std::clamp(totalBytes / std::max(bytesPerRun, std::size_t{1}), std::size_t{1},
                   static_cast<std::size_t>(std::min(kMostRuns, rows))));
    if (runs == 1) {
        work(0, rows);
        return;
    }
    const auto runStart = [&](int run) {
        return static_cast<int>(static_cast<std::int64_t>(rows) * run / runs);
    };
    WorkerPool::Shared().run(runs, [&](int run) { work(runStart(run), runStart(run + 1)); });
}

}  // namespace platform
