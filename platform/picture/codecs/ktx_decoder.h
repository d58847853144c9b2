#pragma once

#include <QImage>
#include <QSize>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/picture/codecs/ktx_texture.h"

namespace platform::picture {

// KTX 1 and KTX2 textures: OpenGL's and Vulkan's uncompressed formats (8-bit,
// 16-bit, half and float), BC1–BC7, and Basis Universal's ETC1S and UASTC,
// plain or supercompressed (BasisLZ, Zstandard, zlib).

bool IsKtx(std::string_view bytes);  // starts with either version's identifier

// The texture in a KTX file, every image of it readable on its own; `bytes`
// outlive it. Throws DecodeError.
std::unique_ptr<KtxTexture> OpenKtx(std::string_view bytes);

// The picture shown for a KTX file: the largest level of the first layer
// and face, Format_ARGB32_Premultiplied (or RGB32 for a format without
// alpha). Throws DecodeError.
QImage DecodeKtx(std::string_view bytes);

// The size of the largest level as the header gives it, before anything is
// decoded; empty when the header is cut short.
std::optional<QSize> DeclaredKtxSize(std::string_view bytes);

}  // namespace platform::picture
