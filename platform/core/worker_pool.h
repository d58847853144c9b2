#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The cores this process may run on (its affinity mask, which taskset or a
// container narrows), at least 1.
int UsableCores();

// Threads kept for the life of the process that share out a job's parts with
// the thread that asks for it. A 4K frame is written in well under a
// millisecond on many cores, less than starting a thread per call costs.
//
// Work handed to the pool must not throw: a part runs on whichever thread
// takes it, where an exception has nowhere to go, so one that escapes ends
// the program (the parts run as if noexcept).
class WorkerPool {
  public:
    // Starts `helpers` threads, or as many of them as the system allows.
    explicit WorkerPool(int helpers);
    // Stops and joins every helper (a forked copy has none to join).
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The helpers plus the calling thread.
    int threads() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs work(part) once for every part in [0, parts), on the helpers and
    // the calling thread alike, each taking the next part as it comes free,
    // and returns when all are done. The calling thread waits only for parts
    // a helper has taken, never for a helper to come, so a held-up helper or
    // a forked copy of the process (which has none) still gets its jobs done.
    // While another job holds the pool (from another thread, or a part asking
    // for a job of its own) the calling thread does all its parts itself.
    void run(int parts, const std::function<void(int part)>& work) noexcept;

    // The process's pool: one helper per usable core beside the caller's,
    // started on first use and joined when the program exits.
    static WorkerPool& Shared();
    // Has the process's pool share its jobs among `threads` threads, the
    // caller's included, rather than one per usable core: for a process that
    // runs beside others which take the other cores (a decoder helper, one
    // of many decoding a file each). Only before the pool's first use.
    static void SizeShared(int threads);

  private:
    void serve() noexcept;
    // Takes and runs parts of the current job until none is left to take.
    void takeParts() noexcept;

    static constexpr std::uint32_t kStopping = UINT32_MAX;

    const pid_t process_;  // the process the helpers run in

    std::mutex jobOwner_;  // held by the thread whose job runs
    const std::function<void(int)>* work_ = nullptr;
    std::atomic<std::uint32_t> untaken_{0};  // parts not yet taken, or kStopping
    std::atomic<std::uint32_t> unfinished_{0};
    std::vector<std::thread> helpers_;
};

}  // namespace platform
