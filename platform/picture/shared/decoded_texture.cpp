#include "platform/picture/shared/decoded_texture.h"

#include <new>
#include <utility>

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

QImage PremultipliedTopImage(const DecodedTexture& texture) {
    if (texture.isNull()) return QImage();
    QImage top = texture.images.front();
    if (top.format() == QImage::Format_ARGB32) top.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (top.isNull()) throw std::bad_alloc();
    return top;
}

}  // namespace platform::picture
