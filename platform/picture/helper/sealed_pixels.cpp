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

    uchar* start() const { return static_cast<uchar*>(start_); }

  private:
    std::size_t size_;
    void* start_;
};

protocol::PixelFormat TransferFormat(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
            return protocol::PixelFormat::Rgb32;
        case QImage::Format_RGBX32FPx4:
            return protocol::PixelFormat::Rgbx32F;
        case QImage::Format_RGBA32FPx4:
            return protocol::PixelFormat::Rgba32F;
        case QImage::Format_RGBX64:
            return protocol::PixelFormat::Rgbx64;
        case QImage::Format_RGBA64:
            return protocol::PixelFormat::Rgba64;
        default:
            break;
    }
    return protocol::PixelFormat::Argb32;
}

protocol::LayerKind TransferKind(LayerKind kind) {
    switch (kind) {
        case LayerKind::kCubeFace:
            return protocol::LayerKind::CubeFace;
        case LayerKind::kArrayLayer:
            return protocol::LayerKind::ArrayLayer;
        case LayerKind::kNone:
            break;
    }
    return protocol::LayerKind::None;
}

// Where each image goes, back to back at aligned offsets; the file's size.
std::uint64_t LayOut(const std::vector<QImage>& images, std::vector<protocol::Surface>& surfaces) {
    std::uint64_t end = 0;
    for (const QImage& image : images) {
        const std::uint64_t offset = (end + protocol::kSurfaceAlignment - 1) /
                                     protocol::kSurfaceAlignment * protocol::kSurfaceAlignment;
        surfaces.push_back({static_cast<std::uint32_t>(image.width()),
                            static_cast<std::uint32_t>(image.height()), TransferFormat(image),
                            static_cast<std::uint32_t>(image.bytesPerLine()), offset});
        end = offset + static_cast<std::uint64_t>(image.sizeInBytes());
    }
    return end;
}

// A new memory file holding a copy of every image where `surfaces` puts it.
UniqueFd CopiedPixels(const std::vector<QImage>& images,
                      const std::vector<protocol::Surface>& surfaces, std::uint64_t bytes) {
    const auto size = static_cast<std::size_t>(bytes);
    UniqueFd file(memfd_create("mosaivo-pixels", MFD_ALLOW_SEALING | MFD_CLOEXEC));
    // Reserved up front: memory that cannot be had fails here, not as a
    // SIGBUS in the middle of the copy.
    if (!file.valid() || ftruncate(file.get(), static_cast<off_t>(size)) != 0 ||
        fallocate(file.get(), 0, 0, static_cast<off_t>(size)) != 0)
        throw std::bad_alloc();
    const WritableMapping pixels(file.get(), size);
    for (std::size_t i = 0; i < images.size(); ++i)
        std::memcpy(pixels.start() + surfaces[i].offset, images[i].constBits(),
                    static_cast<std::size_t>(images[i].sizeInBytes()));
    return file;
}

}  // namespace

SealedPicture SealPixels(DecodedTexture texture) {
    SealedPicture sealed;
    sealed.format = texture.format.substr(0, protocol::kMaxFormatBytes);
    sealed.texture = {static_cast<std::uint32_t>(texture.levels),
                      static_cast<std::uint32_t>(texture.layers), TransferKind(texture.layerKind),
                      texture.levelsCut ? protocol::kLevelsCut : 0u,
                      static_cast<std::uint32_t>(sealed.format.size())};
    sealed.bytes = LayOut(texture.images, sealed.surfaces);
    if (texture.images.size() == 1) sealed.pixels = TakeMemoryFile(texture.images.front());
    if (!sealed.pixels.valid())
        sealed.pixels = CopiedPixels(texture.images, sealed.surfaces, sealed.bytes);
    if (fcntl(sealed.pixels.get(), F_ADD_SEALS,
              F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        throw std::bad_alloc();
    return sealed;
}

}  // namespace platform::picture::helper
