#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// One thread writing a large image is held up by its own stores, well below
// what the memory takes; a few threads, each on its own run of rows, come near
// that. Runs work(begin, end) over the rows [0, rows) in contiguous runs, one
// per thread for every `bytesPerThread` of the `totalBytes` written (at most a
// few), the last run on the calling thread. The threads are joined before it
// returns, so callers stay plain single-threaded code; a run whose thread
// can't be started is done on the calling thread.
void ForEachRowRun(int rows, std::size_t totalBytes, std::size_t bytesPerThread,
                   const std::function<void(int begin, int end)>& work);

// The processors this process may run on, at least 1, as found on the first
// call (glibc reads them from /sys on every call otherwise, which a process
// that may no longer open files cannot).
unsigned UsableProcessors();

}  // namespace platform
