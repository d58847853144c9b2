#pragma once

#include <cstddef>

namespace platform {

// One thread's copies of its share of a write, such as its rows of a window's
// pixels. Where the whole write is far larger than the cache, the copies go
// straight to memory past it: a plain store first reads in the cache line it
// writes, which doubles the memory traffic of a copy that large and pushes
// out all the cache held, while nothing would stay in it anyway. Once the
// copier goes, its copies are all seen by other threads, so a thread that
// waits for this one's share to be done sees its pixels.
class BulkCopier {
  public:
    // `totalBytes`: what the whole write, over every thread, copies.
    explicit BulkCopier(std::size_t totalBytes);
    ~BulkCopier();
    BulkCopier(const BulkCopier&) = delete;
    BulkCopier& operator=(const BulkCopier&) = delete;

    // The same bytes as memcpy: the ranges must not overlap.
    void copy(void* to, const void* from, std::size_t bytes);

  private:
    // Only where the processor has streaming stores.
    [[maybe_unused]] const bool pastCache_;
};

}  // namespace platform
