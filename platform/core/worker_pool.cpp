#include "platform/core/worker_pool.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace platform {
namespace {

// Set on the helpers and on a thread while its job runs: a job asked for
// from inside a part runs on that thread alone, instead of waiting for the
// pool it is part of.
thread_local bool tInsidePool = false;

// The threads SizeShared asked for; none asked, one per usable core.
std::atomic<int> sSharedThreads{0};

class InsidePool {
  public:
    InsidePool() { tInsidePool = true; }
    ~InsidePool() { tInsidePool = false; }
    InsidePool(const InsidePool&) = delete;
    InsidePool& operator=(const InsidePool&) = delete;
};

}  // namespace

int UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    // More cores than the fixed set holds: the count of the whole machine.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

WorkerPool::WorkerPool(int helpers) : process_(getpid()) {
    helpers_.reserve(static_cast<std::size_t>(std::max(0, helpers)));
    for (int i = 0; i < helpers; ++i) {
        try {
            helpers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;  // the threads started share the work; the caller always takes part
        }
    }
}

WorkerPool::~WorkerPool() {
    if (getpid() != process_) {
        // A forked copy: its helpers were never copied with it, so there is
        // nothing to join. Their handles are let go on purpose.
        for (std::thread& helper : helpers_) static_cast<void>(new std::thread(std::move(helper)));
        return;
    }
    {
        const std::lock_guard lock(jobOwner_);
        untaken_.store(kStopping, std::memory_order_release);
    }
    untaken_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

WorkerPool& WorkerPool::Shared() {
    const int asked = sSharedThreads.load();
    static WorkerPool pool((asked > 0 ? asked : UsableCores()) - 1);
    return pool;
}

void WorkerPool::SizeShared(int threads) { sSharedThreads = threads; }

void WorkerPool::run(int parts, const std::function<void(int part)>& work) noexcept {
    if (parts <= 0) return;
    if (parts == 1 || helpers_.empty() || tInsidePool || !jobOwner_.try_lock()) {
        for (int part = 0; part < parts; ++part) work(part);
        return;
    }
    const std::lock_guard lock(jobOwner_, std::adopt_lock);
    const InsidePool inside;
    work_ = &work;
    unfinished_.store(static_cast<std::uint32_t>(parts), std::memory_order_relaxed);
    untaken_.store(static_cast<std::uint32_t>(parts), std::memory_order_release);
    untaken_.notify_all();
    takeParts();
    for (std::uint32_t left; (left = unfinished_.load(std::memory_order_acquire)) != 0;)
        unfinished_.wait(left, std::memory_order_acquire);
}

void WorkerPool::serve() noexcept {
    tInsidePool = true;
    for (;;) {
        const std::uint32_t untaken = untaken_.load(std::memory_order_acquire);
        if (untaken == kStopping) return;
        if (untaken == 0)
            untaken_.wait(0, std::memory_order_acquire);
        else
            takeParts();
    }
}

void WorkerPool::takeParts() noexcept {
    std::uint32_t untaken = untaken_.load(std::memory_order_acquire);
    while (untaken != 0 && untaken != kStopping) {
        // Taking a part keeps the job's work alive until it is finished: the
        // job's thread waits for every part before it returns.
        if (!untaken_.compare_exchange_weak(untaken, untaken - 1, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            continue;
        (*work_)(static_cast<int>(untaken - 1));
        if (unfinished_.fetch_sub(1, std::memory_order_acq_rel) == 1) unfinished_.notify_one();
        untaken = untaken_.load(std::memory_order_acquire);
    }
}

}  // namespace platform
