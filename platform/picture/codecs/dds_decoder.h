#pragma once

#include <QImage>
#include <string_view>

#include "platform/picture/shared/decoded_texture.h"

namespace platform::picture {

// DirectDraw Surface textures: every mip level of every cube face and array
// layer (the first slice of a volume), in the uncompressed layouts the pixel
// format's masks describe, the 16- and 32-bit float RGBA of the DX10 header,
// and the block formats BC1–BC7. Two-channel normal maps (BC5, and DXT5nm
// with X in alpha) show the normal with its Z rebuilt.

bool IsDds(std::string_view bytes);  // starts with "DDS "

// What the header says: the top level's size, the pixels of the images
// decoded; throws DecodeError.
DeclaredPicture DeclareDds(std::string_view bytes);

// Straight-alpha ARGB32 images (RGB32 for a format without alpha); throws
// DecodeError.
DecodedTexture DecodeDds(std::string_view bytes);

}  // namespace platform::picture
