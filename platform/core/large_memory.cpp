#include "platform/core/large_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/core/row_runs.h"

namespace platform {
namespace {

// A mapping of `size` bytes that starts on a 2 MiB boundary, so that the
// kernel can back all of it but the tail with huge pages. Null on failure.
char* MapAligned(std::size_t size) {
    const std::size_t padded = size + kHugePageBytes;
    void* mapped =
        mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* base = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    char* start = base + ((kHugePageBytes - address % kHugePageBytes) % kHugePageBytes);
    if (start != base) munmap(base, static_cast<std::size_t>(start - base));
    const std::size_t tail = padded - static_cast<std::size_t>(start - base) - size;
    if (tail != 0) munmap(start + size, tail);
    // Only a request: without transparent huge pages the mapping stays as it is.
    madvise(start, size, MADV_HUGEPAGE);
    return start;
}

}  // namespace

int AdviseInRuns(void* start, std::size_t size, int advice) {
    auto* const bytes = static_cast<char*>(start);
    const auto runs = static_cast<int>((size + kHugePageBytes - 1) / kHugePageBytes);
    std::atomic<int> failure{0};
    ForEachRowRun(runs, size, kHugePageBytes * 2, [&](int begin, int end) {
        const std::size_t from = kHugePageBytes * static_cast<std::size_t>(begin);
        const std::size_t to = std::min(size, kHugePageBytes * static_cast<std::size_t>(end));
        if (madvise(bytes + from, to - from, advice) != 0) failure = errno;
    });
    return failure;
}

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kMapSeparatelyFrom) return ::operator new(bytes);
    void* block = MapAligned(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes >= kMapSeparatelyFrom)
        munmap(block, bytes);
    else
        ::operator delete(block);
}

LargeBuffer::LargeBuffer(std::size_t size) : size_(size), allocated_(size) {
    if (size != 0) data_ = static_cast<char*>(AllocateLarge(size));
}

LargeBuffer::~LargeBuffer() { release(); }

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      allocated_(std::exchange(other.allocated_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        allocated_ = std::exchange(other.allocated_, 0);
    }
    return *this;
}

void LargeBuffer::shrink(std::size_t size) {
    if (size < size_) size_ = size;
}

void LargeBuffer::release() {
    FreeLarge(data_, allocated_);
    data_ = nullptr;
    size_ = allocated_ = 0;
}

}  // namespace platform
