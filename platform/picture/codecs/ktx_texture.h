#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/picture/codecs/ktx_metadata.h"

namespace platform::picture {

// One image of a texture: a mip level (0 the largest), an array layer, a
// cube face (+X, -X, +Y, -Y, +Z, -Z) and, in a volume, a depth slice.
struct KtxImageIndex {
    std::uint32_t level = 0, layer = 0, face = 0, slice = 0;
};

// The counts a KTX header gives, each at least 1: a 1D texture is one row, a
// flat one one slice deep, a plain one one layer and one face.
struct KtxShape {
    std::uint32_t width = 1, height = 1, depth = 1;
    std::uint32_t levels = 1, layers = 1, faces = 1;

    std::uint32_t levelWidth(std::uint32_t level) const;
    std::uint32_t levelHeight(std::uint32_t level) const;
    std::uint32_t levelDepth(std::uint32_t level) const;
    // The images of a level, layers × faces × its depth.
    std::uint64_t levelImages(std::uint32_t level) const;
    // DecodeError unless the shape is one a texture can have: a size, one or
    // six (square, flat) faces, no more levels than halving the size gives.
    void check() const;
};

// The bytes of `count` images of `imageBytes` bytes each; DecodeError when
// that is more than any file holds.
std::uint64_t BytesOfImages(std::uint64_t count, std::uint64_t imageBytes);

// A texture in a KTX file of either version, every image of it readable on
// its own. The bytes it reads from outlive it.
class KtxTexture {
  public:
    virtual ~KtxTexture() = default;

    const KtxShape& shape() const { return shape_; }
    // How the file stores its texels, for the status bar: "BC7 sRGB",
    // "RGBA half float", "Basis UASTC, zstd".
    const std::string& format() const { return format_; }
    // Bytes a pixel of its images: 16 for linear light, kept as floats, else 4.
    int pixelBytes() const { return pixelBytes_; }

    // One image, oriented as its metadata says; DecodeError when it is past
    // the texture, too large to show or damaged.
    QImage image(const KtxImageIndex& index) const;

  protected:
    KtxTexture(const KtxShape& shape, KtxOrientation orientation, std::string format,
               int pixelBytes);

    // The image as stored, its index inside the shape, its size within the limit.
    virtual QImage decode(const KtxImageIndex& index) const = 0;

  private:
    KtxShape shape_;
    KtxOrientation orientation_;
    std::string format_;
    int pixelBytes_;
};

}  // namespace platform::picture
