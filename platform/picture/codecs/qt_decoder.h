#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace platform::picture {

// Decodes with the readers of Qt and its image-format plugins (PNG, JPEG, GIF,
// icons, TGA, TIFF, WebP, ...), the format told by the content. Empty when no
// reader recognises the bytes; throws DecodeError when one does and fails.
// Icons give their largest image, animations their first frame.
std::optional<QImage> DecodeWithQt(const QByteArray& bytes);

// TGA has no magic number (its header can even pass for an empty cursor
// file), so it is tried on its own, last. Empty when the header is no TGA's.
std::optional<QImage> DecodeTga(const QByteArray& bytes);

}  // namespace platform::picture
