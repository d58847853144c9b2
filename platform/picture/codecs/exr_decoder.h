#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <string_view>

namespace platform::picture {

// OpenEXR pictures through libOpenEXR: the first part of scanline and tiled
// files, half, float or integer channels, RGB(A), luminance and chroma,
// shown through the view transform. Deep pictures, which have no one picture
// to show, are refused as such.

bool IsExr(std::string_view bytes);  // starts with the magic number 76 2f 31 01

// The size of the first part's data window; throw DecodeError.
QSize ExrPictureSize(std::string_view bytes);

// The first part's channels and their type: "RGBA half float", "RGB float",
// "L 32-bit integer" (luminance), "YC half float" (luminance and chroma);
// throw DecodeError.
std::string ExrTexelsName(std::string_view bytes);

// Decode to Format_RGBX32FPx4, or Format_RGBA32FPx4 with an alpha channel:
// the linear light, alpha straight; throw DecodeError.
QImage DecodeExr(std::string_view bytes);

}  // namespace platform::picture
