#include "platform/picture/codecs/ktx_decoder.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/picture/codecs/ktx1_texture.h"
#include "platform/picture/codecs/ktx2_texture.h"
#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {

bool IsKtx(std::string_view bytes) {
    return bytes.starts_with(kKtx1Identifier) || bytes.starts_with(kKtx2Identifier);
}

std::unique_ptr<KtxTexture> OpenKtx(std::string_view bytes) {
    return bytes.starts_with(kKtx2Identifier) ? OpenKtx2(bytes) : OpenKtx1(bytes);
}

namespace {

// The images DecodeKtx keeps of a texture: a volume's first slice alone, as
// its levels hold every slice.
KeptImages KeptOf(const KtxShape& shape) {
    const auto levels = int(shape.depth > 1 ? 1 : shape.levels);
    const auto layers = int(std::min<std::uint64_t>(std::uint64_t{shape.layers} * shape.faces,
                                                    std::uint64_t(kMostImages) + 1));
    if (!FitsLimit(shape.width, shape.height)) return {1, 1, levels > 1};
    return KeepWithinLimits(int(shape.width), int(shape.height), levels, layers);
}

}  // namespace

DecodedTexture DecodeKtx(std::string_view bytes) {
    const std::unique_ptr<KtxTexture> texture = OpenKtx(bytes);
    const KtxShape& shape = texture->shape();
    const KeptImages kept = KeptOf(shape);
    DecodedTexture decoded = SingleImage(texture->image({}));
    decoded.format = texture->format();
    if (kept.levels * kept.layers == 1) {
        decoded.levelsCut = kept.levelsCut;
        return decoded;
    }
    try {
        // Layer by layer, each from the top level down; the first is had.
        std::vector<QImage> images{decoded.images.front()};
        for (int at = 1; at < kept.levels * kept.layers; ++at) {
            const auto level = std::uint32_t(at % kept.levels);
            const auto layer = std::uint32_t(at / kept.levels);
            images.push_back(texture->image({level, layer / shape.faces, layer % shape.faces, 0}));
        }
        decoded.images = std::move(images);
        decoded.levels = kept.levels;
        decoded.layers = kept.layers;
        decoded.layerKind = kept.layers == 1   ? LayerKind::kNone
                            : shape.faces == 6 ? LayerKind::kCubeFace
                                               : LayerKind::kArrayLayer;
        decoded.levelsCut = kept.levelsCut;
    } catch (const DecodeError&) {
        // A file whose other images are missing or damaged shows its first.
    }
    return decoded;
}

DeclaredPicture DeclareKtx(std::string_view bytes) {
    const std::optional<QSize> size = DeclaredKtxSize(bytes);
    if (!size) return {};
    try {
        const std::unique_ptr<KtxTexture> texture = OpenKtx(bytes);
        const KtxShape& shape = texture->shape();
        return {*size, KeptOf(shape).pixels(int(shape.width), int(shape.height)),
                texture->pixelBytes()};
    } catch (const DecodeError&) {
        // Decoding gives the reason; the allowance is the first image's.
        return SingleImageDeclared(*size);
    }
}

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
