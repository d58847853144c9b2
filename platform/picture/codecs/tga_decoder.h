#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <string_view>

namespace platform::picture {

// Truevision TGA pictures, as game folders hold them: colour-mapped,
// true-colour and grey, plain or run-length (image types 1, 2, 3, 9, 10, 11),
// 8, 15, 16, 24 and 32 bits per pixel, colour maps of 15-, 16-, 24- and 32-bit
// entries starting at any index, rows stored from any corner, with or without
// the TGA 2.0 footer. Alpha comes from the attribute bits the descriptor
// counts, unless a TGA 2.0 extension area says the file holds none (or says
// it is premultiplied).
//
// TGA has no magic number, so a header that passes for a TGA's proves
// little: the loader tries it last, and only for a file its name or its
// footer says is one.

// A header a TGA could have: a known image type, colour map type and map.
bool LooksLikeTga(std::string_view bytes);
// Ends with the TGA 2.0 footer, which nothing but a TGA writes.
bool HasTgaFooter(std::string_view bytes);

// The size the header gives; throw DecodeError.
QSize TgaPictureSize(std::string_view bytes);

// How the header says the pixels are stored: "TGA", "TGA RLE", "TGA RLE
// colour-mapped", "TGA grey"; for a header LooksLikeTga passed.
std::string TgaStorageName(std::string_view bytes);

// Decode to Format_ARGB32 (straight alpha, the colour under alpha 0 kept)
// when the pixels carry alpha,
// Format_RGB32 otherwise; throw DecodeError. A run-length packet that runs
// past the picture, or a colour index past the map, is damage.
QImage DecodeTga(std::string_view bytes);

}  // namespace platform::picture
