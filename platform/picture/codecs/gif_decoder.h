#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

namespace platform::picture {

// GIF pictures: the first frame on its logical screen, drawn as Qt's GIF
// reader draws it (the screen outside a smaller frame in the transparent or
// background colour), but up to the program's own pixel limit. A frame whose
// data is cut short shows the rows that arrived.

bool IsGif(std::string_view bytes);  // "GIF87a" or "GIF89a"

// The logical screen's size; empty for a screen of no size, which the first
// frame sizes. Throws DecodeError.
QSize GifPictureSize(std::string_view bytes);

// Decode to Format_ARGB32_Premultiplied when the first frame has a transparent
// colour, else Format_RGB32; throw DecodeError.
QImage DecodeGif(std::string_view bytes);

}  // namespace platform::picture
