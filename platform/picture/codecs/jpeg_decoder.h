#pragma once

#include <QImage>
#include <optional>
#include <string_view>

namespace platform::picture {

bool IsJpeg(std::string_view bytes);  // starts with the start-of-image marker

// The common JPEG (colour or grey, without Exif or colour profile) decoded by
// libjpeg-turbo straight into a new RGB32 image: the library Qt's JPEG
// plugin uses, without its intermediate 24-bit image and conversion. Empty
// when this path declines the file, for Qt's reader to take it as before:
// CMYK and other colour spaces, metadata that Qt acts on, and any file libjpeg
// finds fault with, so damaged files fail (or show) exactly as Qt has them.
// Throws DecodeError when the header gives a size beyond the limit, before
// any pixels are allocated, and std::bad_alloc when memory runs out.
std::optional<QImage> DecodeJpeg(std::string_view bytes);

}  // namespace platform::picture
