#pragma once

#include <memory>
#include <string_view>

#include "platform/picture/codecs/ktx_texture.h"

namespace platform::picture {

// The identifier every KTX2 file starts with: «KTX 20»\r\n\x1A\n.
inline constexpr std::string_view kKtx2Identifier{"\xABKTX 20\xBB\r\n\x1A\n", 12};

// A KTX2 texture: Vulkan's formats, UASTC, and BasisLZ's ETC1S, each level
// plain or supercompressed with Zstandard or zlib; DecodeError when its
// header is damaged or names a format or scheme Mosaivo does not read.
std::unique_ptr<KtxTexture> OpenKtx2(std::string_view bytes);

}  // namespace platform::picture
