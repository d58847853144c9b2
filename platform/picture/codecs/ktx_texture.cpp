#include "platform/picture/codecs/ktx_texture.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {

std::uint32_t KtxShape::levelWidth(std::uint32_t level) const {
    return std::max<std::uint32_t>(1, width >> level);
}

std::uint32_t KtxShape::levelHeight(std::uint32_t level) const {
    return std::max<std::uint32_t>(1, height >> level);
}

std::uint32_t KtxShape::levelDepth(std::uint32_t level) const {
    return std::max<std::uint32_t>(1, depth >> level);
}

std::uint64_t KtxShape::levelImages(std::uint32_t level) const {
    std::uint64_t images = 0;
    if (__builtin_mul_overflow(std::uint64_t{layers} * faces, levelDepth(level), &images))
        ThrowDamaged("more images than any file holds");
    return images;
}

void KtxShape::check() const {
    if (width == 0) ThrowDamaged("a texture of no pixels");
    if (faces != 1 && faces != 6) ThrowDamaged("a cube map of " + std::to_string(faces) + " faces");
    if (faces == 6 && (width != height || depth != 1)) ThrowDamaged("a cube map of unequal sides");
    const std::uint32_t largest = std::max({width, height, depth});
    if (levels > std::uint32_t(std::bit_width(largest)))
        ThrowDamaged("more mip levels than halving its size gives");
}

std::uint64_t BytesOfImages(std::uint64_t count, std::uint64_t imageBytes) {
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(count, imageBytes, &bytes) || bytes > kMaxFileBytes * 16)
        ThrowDamaged("more images than any file holds");
    return bytes;
}

KtxTexture::KtxTexture(const KtxShape& shape, KtxOrientation orientation, std::string format,
                       int pixelBytes)
    : shape_(shape),
      orientation_(orientation),
      format_(std::move(format)),
      pixelBytes_(pixelBytes) {
    shape_.check();
}

QImage KtxTexture::image(const KtxImageIndex& index) const {
    if (index.level >= shape_.levels || index.layer >= shape_.layers ||
        index.face >= shape_.faces || index.slice >= shape_.levelDepth(index.level))
        throw DecodeError("no such image in the texture");
    const std::uint32_t width = shape_.levelWidth(index.level);
    const std::uint32_t height = shape_.levelHeight(index.level);
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    QImage image = decode(index);
    if (orientation_.rightToLeft || orientation_.bottomUp)
        image.mirror(orientation_.rightToLeft, orientation_.bottomUp);
    return image;
}

}  // namespace platform::picture
