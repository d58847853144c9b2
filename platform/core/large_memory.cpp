#include "platform/core/large_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "platform/core/row_runs.h"

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the heap is as quick and wastes nothing to alignment.
constexpr std::size_t kMapFrom = std::size_t{4} << 20;

// A mapping of `size` bytes that starts on a 2 MiB boundary, so that the
// kernel can back all of it but the tail with huge pages. Null on failure.
char* MapAligned(std::size_t size) {
    const std::size_t padded = size + kHugePage;
    void* mapped =
        mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* base = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    char* start = base + ((kHugePage - address % kHugePage) % kHugePage);
    if (start != base) munmap(base, static_cast<std::size_t>(start - base));
    const std::size_t tail = padded - static_cast<std::size_t>(start - base) - size;
    if (tail != 0) munmap(start + size, tail);
    // Only a request: without transparent huge pages the mapping stays as it is.
    madvise(start, size, MADV_HUGEPAGE);
    return start;
}

void FreeImageBuffer(void* buffer) { delete static_cast<LargeBuffer*>(buffer); }

}  // namespace

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
    if (size >= kMapFrom) {
        data_ = MapAligned(size);
        if (data_ == nullptr) throw std::bad_alloc();
        mapped_ = size;
    } else if (size != 0) {
        data_ = static_cast<char*>(::operator new(size));
    }
}

LargeBuffer::~LargeBuffer() { release(); }

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void LargeBuffer::shrink(std::size_t size) {
    if (size < size_) size_ = size;
}

void LargeBuffer::release() {
    if (mapped_ != 0)
        munmap(data_, mapped_);
    else
        ::operator delete(data_);
    data_ = nullptr;
    size_ = mapped_ = 0;
}

QImage NewLargeImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) return QImage();
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    // Small images gain nothing from a mapping of their own.
    if (static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height) < kMapFrom)
        return QImage(width, height, format);
    std::unique_ptr<LargeBuffer> pixels;
    try {
        pixels = std::make_unique<LargeBuffer>(static_cast<std::size_t>(bytesPerLine) *
                                               static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    QImage image(reinterpret_cast<uchar*>(pixels->data()), width, height, bytesPerLine, format,
                 FreeImageBuffer, pixels.get());
    // The image owns the buffer from here on; a refused image leaves it to us.
    if (!image.isNull()) pixels.release();
    return image;
}

std::jthread PrefaultInBackground(QImage& image) {
    const auto size = static_cast<std::size_t>(image.sizeInBytes());
    if (size < kMapFrom) return {};
    char* const start = reinterpret_cast<char*>(image.bits());
    try {
        return std::jthread([start, size](std::stop_token stop) {
            // A step at a time, so the faults stay just ahead of the writer.
            for (std::size_t done = 0; done < size && !stop.stop_requested(); done += kHugePage) {
                const std::size_t step = std::min(kHugePage, size - done);
                // Kernels before 5.14 refuse this; the writer then takes the faults.
                if (madvise(start + done, step, MADV_POPULATE_WRITE) != 0) return;
            }
        });
    } catch (const std::system_error&) {
        return {};
    }
}

void FillOnAllCores(QImage& image, QRgb colour) {
    uchar* const bits = image.bits();
    const auto stride = static_cast<std::size_t>(image.bytesPerLine());
    const int width = image.width();
    ForEachRowRun(image.height(), stride * static_cast<std::size_t>(image.height()), kHugePage,
                  [&](int begin, int end) {
                      for (int row = begin; row < end; ++row)
                          std::fill_n(reinterpret_cast<QRgb*>(bits + stride * std::size_t(row)),
                                      width, colour);
                  });
}

}  // namespace platform
