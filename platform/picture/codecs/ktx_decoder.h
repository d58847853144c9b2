#pragma once

#include <QImage>
#include <QSize>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/picture/codecs/ktx_texture.h"
#include "platform/picture/shared/decoded_texture.h"

namespace platform::picture {

// KTX 1 and KTX2 textures: OpenGL's and Vulkan's uncompressed formats (8-bit,
// 16-bit, half and float), BC1–BC7, and Basis Universal's ETC1S and UASTC,
// plain or supercompressed (BasisLZ, Zstandard, zlib).

bool IsKtx(std::string_view bytes);  // starts with either version's identifier

// The texture in a KTX file, every image of it readable on its own; `bytes`
// outlive it. Throws DecodeError.
std::unique_ptr<KtxTexture> OpenKtx(std::string_view bytes);

// Every mip level of every array layer and cube face of a KTX file (the
// first slice of a volume), within the limits, straight-alpha ARGB32 (RGB32
// for a format without alpha). A file whose other images are damaged shows
// its first alone. Throws DecodeError.
DecodedTexture DecodeKtx(std::string_view bytes);

// What the header says: the largest level's size, the pixels of the images
// DecodeKtx keeps; a size of none when the header is cut short.
DeclaredPicture DeclareKtx(std::string_view bytes);

// The size of the largest level as the header gives it, before anything is
// decoded; empty when the header is cut short.
std::optional<QSize> DeclaredKtxSize(std::string_view bytes);

}  // namespace platform::picture
