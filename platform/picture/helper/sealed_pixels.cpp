#include "platform/picture/helper/sealed_pixels.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

#include "platform/picture/shared/large_image.h"

namespace platform::picture::helper {
namespace {

// The writable mapping the pixels are copied through; gone before sealing,
// which no writable shared mapping may outlive.
class WritableMapping {
  public:
    WritableMapping(int fd, std::size_t size)
        : size_(size), start_(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) {
        if (start_ == MAP_FAILED) throw std::bad_alloc();
    }
    ~WritableMapping() { munmap(start_, size_); }
    WritableMapping(const WritableMapping&) = delete;
    WritableMapping& operator=(const WritableMapping&) = delete;

    void* start() const { return start_; }

  private:
    std::size_t size_;
    void* start_;
};

// A new memory file holding a copy of the image's pixels.
UniqueFd CopiedPixels(const QImage& image) {
    const auto size = static_cast<std::size_t>(image.sizeInBytes());
    UniqueFd file(memfd_create("mosaivo-pixels", MFD_ALLOW_SEALING | MFD_CLOEXEC));
    // Reserved up front: memory that cannot be had fails here, not as a
    // SIGBUS in the middle of the copy.
    if (!file.valid() || ftruncate(file.get(), static_cast<off_t>(size)) != 0 ||
        fallocate(file.get(), 0, 0, static_cast<off_t>(size)) != 0)
        throw std::bad_alloc();
    {
        const WritableMapping pixels(file.get(), size);
        std::memcpy(pixels.start(), image.constBits(), size);
    }
    return file;
}

}  // namespace

SealedPicture SealPixels(QImage image) {
    SealedPicture sealed{UniqueFd(), image.width(), image.height(), image.bytesPerLine(),
                         image.format()};
    sealed.pixels = TakeMemoryFile(image);
    if (!sealed.pixels.valid()) sealed.pixels = CopiedPixels(image);
    if (fcntl(sealed.pixels.get(), F_ADD_SEALS,
              F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        throw std::bad_alloc();
    return sealed;
}

}  // namespace platform::picture::helper
