#include "platform/core/row_runs.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kMaxThreads = 8;

}  // namespace

void ForEachRowRun(int rows, std::size_t totalBytes, std::size_t bytesPerThread,
                   const std::function<void(int begin, int end)>& work) {
    if (rows <= 0) return;
    const std::size_t most =
        std::min({kMaxThreads, std::size_t{UsableProcessors()}, static_cast<std::size_t>(rows)});
    const auto runs =
        static_cast<int>(std::clamp(totalBytes / bytesPerThread, std::size_t{1}, most));
    const auto runStart = [&](int run) {
        return static_cast<int>(static_cast<std::int64_t>(rows) * run / runs);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(runs - 1));
    for (int run = 0; run + 1 < runs; ++run) {
        try {
            helpers.emplace_back(work, runStart(run), runStart(run + 1));
        } catch (const std::system_error&) {
            work(runStart(run), runStart(run + 1));  // no thread to be had
        }
    }
    work(runStart(runs - 1), rows);
}

unsigned UsableProcessors() {
    static const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return processors;
}

}  // namespace platform
