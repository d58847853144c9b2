#include "platform/picture/shared/decoded_texture.h"

#include <new>
#include <utility>

#include "platform/picture/shared/picture_limits.h"
#include "platform/picture/shared/wide_pixels.h"

namespace platform::picture {

std::uint64_t DecodedTexture::pixelBytes() const {
    std::uint64_t total = 0;
    for (const QImage& image : images) total += static_cast<std::uint64_t>(image.sizeInBytes());
    return total;
}

DecodedTexture SingleImage(QImage image) {
    DecodedTexture texture;
    texture.images.push_back(std::move(image));
    return texture;
}

DeclaredPicture SingleImageDeclared(QSize size) {
    return {size,
            std::uint64_t(std::max(size.width(), 0)) * std::uint64_t(std::max(size.height(), 0))};
}

std::uint64_t KeptImages::pixels(int width, int height) const {
    std::uint64_t layerPixels = 0;
    for (int level = 0; level < levels; ++level)
        layerPixels +=
            std::uint64_t(LevelSide(width, level)) * std::uint64_t(LevelSide(height, level));
    return layerPixels * std::uint64_t(layers);
}

KeptImages KeepWithinLimits(int width, int height, int levels, int layers) {
    const auto fits = [&](const KeptImages& kept) {
        return kept.pixels(width, height) <= std::uint64_t(kMaxPixels) &&
               std::int64_t{kept.levels} * kept.layers <= kMostImages;
    };
    if (const KeptImages all{levels, layers, false}; fits(all)) return all;
    if (const KeptImages tops{1, layers, levels > 1}; fits(tops)) return tops;
    return {1, 1, true};
}

QImage PremultipliedTopImage(const DecodedTexture& texture) {
    if (texture.isNull()) return QImage();
    QImage top = ShownPixels(texture.images.front(), 0);
    if (top.format() == QImage::Format_ARGB32) top.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (top.isNull()) throw std::bad_alloc();
    return top;
}

}  // namespace platform::picture
