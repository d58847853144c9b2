#pragma once

#include <memory>
#include <string_view>

#include "platform/picture/codecs/ktx_texture.h"

namespace platform::picture {

// The identifier every KTX 1 file starts with: «KTX 11»\r\n\x1A\n.
inline constexpr std::string_view kKtx1Identifier{"\xABKTX 11\xBB\r\n\x1A\n", 12};

// A KTX 1 texture (OpenGL's formats, either byte order); DecodeError when
// its header is damaged or names a format Mosaivo does not read.
std::unique_ptr<KtxTexture> OpenKtx1(std::string_view bytes);

}  // namespace platform::picture
