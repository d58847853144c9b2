#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

namespace platform::picture {

// Our own reader of Windows and OS/2 bitmaps, stricter than Qt's: a bitmap
// whose header, palette indices or run-length codes step outside the picture
// is damaged and fails instead of showing whatever happens to be read.

bool IsBmpFile(std::string_view bytes);  // starts with the "BM" file header
// Starts like a bitmap information header of a known size, with one plane.
bool LooksLikeDib(std::string_view bytes);

// The size the information header gives; throw DecodeError.
QSize BmpFilePictureSize(std::string_view bytes);
QSize HeaderlessDibPictureSize(std::string_view bytes);

// Decode to Format_ARGB32_Premultiplied when the bitmap has an alpha mask,
// Format_RGB32 when it is opaque; throw DecodeError.
QImage DecodeBmpFile(std::string_view bytes);
// A bitmap without the file header: information header, palette, pixels.
QImage DecodeHeaderlessDib(std::string_view bytes);

}  // namespace platform::picture
