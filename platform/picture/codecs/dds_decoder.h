#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

namespace platform::picture {

// DirectDraw Surface textures: the top mip level of the first surface (the
// first face of a cube map, the first layer of an array or volume), in the
// uncompressed layouts the pixel format's masks describe, the 16- and 32-bit
// float RGBA of the DX10 header, and the block formats BC1–BC7.

bool IsDds(std::string_view bytes);  // starts with "DDS "

// The size of the top level, the picture decoded; throw DecodeError.
QSize DdsPictureSize(std::string_view bytes);

// Decode to Format_ARGB32_Premultiplied (or RGB32 for a format without alpha);
// throw DecodeError.
QImage DecodeDds(std::string_view bytes);

}  // namespace platform::picture
