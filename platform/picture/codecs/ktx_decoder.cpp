#include "platform/picture/codecs/ktx_decoder.h"

#include <algorithm>
#include <limits>

#include "platform/picture/codecs/ktx1_texture.h"
#include "platform/picture/codecs/ktx2_texture.h"
#include "platform/picture/codecs/little_endian.h"

namespace platform::picture {

bool IsKtx(std::string_view bytes) {
    return bytes.starts_with(kKtx1Identifier) || bytes.starts_with(kKtx2Identifier);
}

std::unique_ptr<KtxTexture> OpenKtx(std::string_view bytes) {
    return bytes.starts_with(kKtx2Identifier) ? OpenKtx2(bytes) : OpenKtx1(bytes);
}

QImage DecodeKtx(std::string_view bytes) { return OpenKtx(bytes)->image({}); }

std::optional<QSize> DeclaredKtxSize(std::string_view bytes) {
    // Both versions give the width and height of level 0 as 32-bit numbers,
    // a KTX 1 file in its own byte order.
    const bool ktx2 = bytes.starts_with(kKtx2Identifier);
    const std::size_t widthAt = ktx2 ? 20 : 36;
    if (bytes.size() < widthAt + 8) return std::nullopt;
    const LittleEndian in(bytes);
    const bool swapped = !ktx2 && in.u32(12) == 0x01020304;
    const auto field = [&](std::size_t at) {
        const std::uint32_t value = in.u32(at);
        return swapped ? __builtin_bswap32(value) : value;
    };
    const auto side = [](std::uint32_t value) {
        return int(std::min<std::uint32_t>(std::max<std::uint32_t>(value, 1),
                                           std::numeric_limits<int>::max()));
    };
    return QSize(side(field(widthAt)), side(field(widthAt + 4)));
}

}  // namespace platform::picture
