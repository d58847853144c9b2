#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// One thread writing a large image is held up by its own stores, well below
// what the memory takes; the pool's threads, each on its own runs of rows,
// come near that. Runs work(begin, end) over the rows [0, rows) in contiguous
// runs, one for every `bytesPerRun` of the `totalBytes` written, shared out
// over WorkerPool::Shared() and the calling thread; a job of one run stays on
// the calling thread and never starts the pool. Every run is done before it
// returns, so callers stay plain single-threaded code. `work` must not throw.
void ForEachRowRun(int rows, std::size_t totalBytes, std::size_t bytesPerRun,
                   const std::function<void(int begin, int end)>& work);

}  // namespace platform
