#include "platform/picture/client/mapping_release.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/large_memory.h"

namespace platform::picture {
namespace {

// The lowest priority short of the idle policy: under load the thread still
// gets its turn, so released pictures don't pile up.
constexpr int kReleasePriority = 19;

struct Mapping {
    void* start;
    std::size_t length;
};

// Lives as long as the process: pictures held by static objects may be
// released after every destructor of its own would have run. At exit the
// thread is stopped and joined; later releases unmap on the spot.
class MappingReleaser {
  public:
    static MappingReleaser& Instance() {
        static MappingReleaser* const releaser = [] {
            auto* created = new MappingReleaser;
            std::atexit([] { Instance().stop(); });
            return created;
        }();
        return *releaser;
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        // A forked copy has no thread to join; the mappings die with it.
        if (thread_.joinable() && owner_ == getpid())
            thread_.join();
        else if (thread_.joinable())
            thread_.detach();
    }

    void release(Mapping mapping) {
        {
            std::unique_lock lock(mutex_);
            if (owner_ == getpid() && startThread()) {
                pending_.push_back(mapping);
                lock.unlock();
                wake_.notify_one();
                return;
            }
        }
        munmap(mapping.start, mapping.length);
    }

  private:
    // Under the lock; false when no thread can be had (the caller unmaps).
    bool startThread() {
        if (thread_.joinable()) return !stopping_;
        try {
            thread_ = std::thread([this] { serve(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void serve() {
        // Freeing a 64 MB picture's pages takes one core 15-20 ms. It can
        // wait for an idle one: on two cores it competed with the helper
        // decoding the next picture. Lowering this thread alone (by its ID)
        // leaves the rest of the program as it is.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kReleasePriority);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            std::vector<Mapping> batch = std::exchange(pending_, {});
            const bool stop = stopping_;
            lock.unlock();
            for (const Mapping& mapping : batch) munmap(mapping.start, mapping.length);
            if (stop) return;
            lock.lock();
        }
    }

    const pid_t owner_ = getpid();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Mapping> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

void ReleaseMapping(void* start, std::size_t length) {
    if (length < kMapSeparatelyFrom) {
        munmap(start, length);
        return;
    }
    MappingReleaser::Instance().release({start, length});
}

}  // namespace platform::picture
