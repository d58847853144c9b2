#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>
#include <string>

#include "platform/picture/shared/decoded_texture.h"

namespace platform::picture {

// A picture Qt's readers decoded, and the channels and depth of its texels
// as the reader gave them ("RGB 16-bit"), before they became 8-bit or, from
// 16-bit channels, RGBX64 or RGBA64 (see wide_pixels.h).
struct QtPicture {
    QImage image;
    std::string texels;
};

// Decodes with the readers of Qt and its image-format plugins (PNG, JPEG,
// icons, TIFF, WebP, ...), the format told by the content. Empty when no
// reader recognises the bytes, or only Qt's TGA reader does (TGA is ours);
// throws DecodeError when one does and fails. Icons give their largest
// image, animations their first frame.
std::optional<QtPicture> DecodeWithQt(const QByteArray& bytes);

// The picture the header gives to the reader DecodeWithQt decodes with: its
// size and bytes a pixel (8 for 16 bits a channel). Of no size when there is
// none, and for icons, whose first image need not be the largest.
DeclaredPicture QtPictureDeclared(const QByteArray& bytes);

}  // namespace platform::picture
