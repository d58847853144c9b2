#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace platform {

// Transparent huge pages are this large; blocks from kMapSeparatelyFrom bytes
// are mapped on their own (below it the heap is as quick and wastes nothing to
// alignment).
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t kMapSeparatelyFrom = std::size_t{4} << 20;

// Memory for whole files and pictures: tens of megabytes, allocated afresh for
// every picture shown and touched once from end to end. Blocks of a few
// megabytes and more are mapped on their own and asked for 2 MiB pages, so
// the first touch of a 64 MB picture costs a few dozen page faults instead of
// sixteen thousand; smaller ones come from the heap.
// Gives the pages of [start, start + size) the advice of madvise() in runs of
// a few megabytes on the worker pool: faulting in, or taking out, sixteen
// thousand 4 KiB pages one after another costs one thread tens of
// milliseconds. Returns 0, or the errno of a run that failed.
int AdviseInRuns(void* start, std::size_t size, int advice);

class LargeBuffer {
  public:
    LargeBuffer() = default;
    // Uninitialised bytes; throws std::bad_alloc when memory runs out.
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Forgets the bytes past `size` (no smaller than now is asked for).
    void shrink(std::size_t size);

  private:
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t allocated_ = 0;  // the size asked of AllocateLarge
};

// A block of `bytes` as LargeBuffer and LargeAllocator hold it: mapped on its
// own from kMapSeparatelyFrom bytes, else from the heap. Throws
// std::bad_alloc when memory runs out. Free it with the size it was asked for.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block, std::size_t bytes) noexcept;

// For containers that grow to tens of megabytes (a million file names) and
// go again: their blocks come from AllocateLarge, so what they free goes back
// to the system at once, where the heap (and each thread's own) would keep it.
template <typename T>
class LargeAllocator {
  public:
    using value_type = T;

    LargeAllocator() = default;
    // Allocators of other types convert implicitly, as containers expect.
    template <typename Other>
    LargeAllocator(const LargeAllocator<Other>&) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { FreeLarge(block, count * sizeof(T)); }

    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

// A std::vector of that kind.
template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace platform
