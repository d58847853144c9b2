#include "platform/picture/shared/large_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/core/row_runs.h"
#include "platform/picture/shared/wide_pixels.h"

namespace platform::picture {
namespace {

void FreeImageBuffer(void* buffer) { delete static_cast<LargeBuffer*>(buffer); }

std::atomic<bool> inMemoryFiles{false};

// Pixels in a memory file of their own, mapped writable while an image has
// them. A shared mapping escapes the data limit (RLIMIT_DATA) that private
// memory counts against, so a private one of the same size, never touched,
// stands in for it there: the pixels count as they would in private memory.
class MemoryFilePixels {
  public:
    // Check valid(): any step may fail for want of memory.
    explicit MemoryFilePixels(std::size_t size) : size_(size) {
        dataCharge_ = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (dataCharge_ == MAP_FAILED) return;
        file_ = UniqueFd(memfd_create("mosaivo-pixels", MFD_ALLOW_SEALING | MFD_CLOEXEC));
        if (!file_.valid() || ftruncate(file_.get(), static_cast<off_t>(size)) != 0) return;
        void* const start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file_.get(), 0);
        if (start == MAP_FAILED) return;
        // Every page is had up front, on the pool's threads: memory that
        // cannot be had fails here, not as a SIGBUS in the middle of
        // decoding, and the decoders then write without a fault. Kernels
        // before 5.14 know no populating; one fallocate reserves the pages.
        const int failure = AdviseInRuns(start, size, MADV_POPULATE_WRITE);
        if (failure == 0 ||
            (failure == EINVAL && fallocate(file_.get(), 0, 0, static_cast<off_t>(size)) == 0))
            start_ = start;
        else
            munmap(start, size);
    }
    ~MemoryFilePixels() {
        if (start_ != MAP_FAILED) {
            // Taken out in runs, one thread's munmap spends milliseconds on
            // page after page; the pages stay in their file.
            AdviseInRuns(start_, size_, MADV_DONTNEED);
            munmap(start_, size_);
        }
        if (dataCharge_ != MAP_FAILED) munmap(dataCharge_, size_);
    }
    MemoryFilePixels(const MemoryFilePixels&) = delete;
    MemoryFilePixels& operator=(const MemoryFilePixels&) = delete;

    bool valid() const { return start_ != MAP_FAILED; }
    uchar* start() const { return static_cast<uchar*>(start_); }
    std::size_t size() const { return size_; }
    UniqueFd takeFile() { return std::move(file_); }

  private:
    std::size_t size_;
    void* dataCharge_ = MAP_FAILED;
    UniqueFd file_;
    void* start_ = MAP_FAILED;
};

// The memory files behind the images that have one, by their first pixel.
class MemoryFileImages {
  public:
    void add(MemoryFilePixels* pixels) {
        const std::lock_guard lock(mutex_);
        byStart_[pixels->start()] = pixels;
    }
    void remove(const MemoryFilePixels* pixels) {
        const std::lock_guard lock(mutex_);
        byStart_.erase(pixels->start());
    }
    // The file of exactly `size` bytes that starts at `start`, moved out.
    UniqueFd takeFile(const void* start, std::size_t size) {
        const std::lock_guard lock(mutex_);
        const auto found = byStart_.find(start);
        if (found == byStart_.end() || found->second->size() != size) return UniqueFd();
        return found->second->takeFile();
    }

  private:
    std::mutex mutex_;
    std::unordered_map<const void*, MemoryFilePixels*> byStart_;
};

MemoryFileImages& MemoryFileImagesMade() {
    static MemoryFileImages images;
    return images;
}

void FreeMemoryFilePixels(void* info) {
    auto* pixels = static_cast<MemoryFilePixels*>(info);
    MemoryFileImagesMade().remove(pixels);
    delete pixels;
}

// Pixels of `size` bytes, null when memory runs out.
std::unique_ptr<MemoryFilePixels> NewMemoryFilePixels(std::size_t size) {
    std::unique_ptr<MemoryFilePixels> pixels;
    try {
        pixels = std::make_unique<MemoryFilePixels>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!pixels->valid()) pixels.reset();
    return pixels;
}

QImage ImageInMemoryFile(int width, int height, qsizetype bytesPerLine, QImage::Format format) {
    const std::size_t size =
        static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
    std::unique_ptr<MemoryFilePixels> pixels = NewMemoryFilePixels(size);
    if (!pixels) return QImage();
    QImage image(pixels->start(), width, height, bytesPerLine, format, FreeMemoryFilePixels,
                 pixels.get());
    // The image owns the pixels from here on; a refused image leaves them to us.
    if (!image.isNull()) MemoryFileImagesMade().add(pixels.release());
    return image;
}

}  // namespace

void PlaceLargeImagesInMemoryFiles() { inMemoryFiles = true; }

UniqueFd TakeMemoryFile(QImage& image) {
    // A second copy would keep the writable mapping alive.
    if (image.isNull() || !image.isDetached()) return UniqueFd();
    UniqueFd file = MemoryFileImagesMade().takeFile(image.constBits(),
                                                    static_cast<std::size_t>(image.sizeInBytes()));
    if (file.valid()) image = QImage();
    return file;
}

QImage NewLargeImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) return QImage();
    const qsizetype bytesPerLine = qsizetype(width) * TravellingPixelBytes(format);
    // Small images gain nothing from a mapping of their own.
    if (static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height) <
        kMapSeparatelyFrom)
        return QImage(width, height, format);
    if (inMemoryFiles) return ImageInMemoryFile(width, height, bytesPerLine, format);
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

void FillOnAllCores(QImage& image, QRgb colour) {
    uchar* const bits = image.bits();
    const auto stride = static_cast<std::size_t>(image.bytesPerLine());
    const int width = image.width();
    ForEachRowRun(image.height(), stride * static_cast<std::size_t>(image.height()), kHugePageBytes,
                  [&](int begin, int end) {
                      // One row filled pixel by pixel, the others copied from it.
                      uchar* const first = bits + stride * std::size_t(begin);
                      std::fill_n(reinterpret_cast<QRgb*>(first), width, colour);
                      for (int row = begin + 1; row < end; ++row)
                          std::memcpy(bits + stride * std::size_t(row), first,
                                      std::size_t(width) * sizeof(QRgb));
                  });
}

}  // namespace platform::picture
