#include "platform/picture/codecs/dds_decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/picture/codecs/block_formats.h"
#include "platform/picture/codecs/format_names.h"
#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/codecs/texel_images.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

constexpr std::size_t kHeaderEnd = 128;       // magic and the 124-byte header
constexpr std::size_t kDx10HeaderBytes = 20;  // after it when the four-CC is "DX10"

// Pixel format flags.
constexpr std::uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kRgb = 0x40,
                        kLuminance = 0x20000, kNormalMap = 0x80000000;
// Surface flags (caps2) and the DX10 header's resource flags.
constexpr std::uint32_t kCubeMap = 0x200, kFirstCubeFace = 0x400, kVolume = 0x200000,
                        kDx10CubeMap = 0x4;
constexpr int kCubeFaces = 6;

constexpr std::uint32_t FourCc(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8 |
           std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}

using Layout = std::variant<MaskedLayout, WideLayout, BlockFormat>;

std::string FormatName(std::uint32_t fourCc) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(fourCc >> (8 * i));
        name += c >= 32 && c < 127 ? c : '?';
    }
    return name;
}

std::optional<BlockFormat> FromFourCc(std::uint32_t fourCc) {
    switch (fourCc) {
        case FourCc("DXT1"):
            return BlockFormat::kBc1;
        case FourCc("DXT2"):
        case FourCc("DXT3"):
            return BlockFormat::kBc2;
        case FourCc("DXT4"):
        case FourCc("DXT5"):
        case FourCc("RXGB"):
            return BlockFormat::kBc3;
        case FourCc("ATI1"):
        case FourCc("BC4U"):
            return BlockFormat::kBc4;
        case FourCc("BC4S"):
            return BlockFormat::kBc4Signed;
        case FourCc("ATI2"):
        case FourCc("BC5U"):
            return BlockFormat::kBc5;
        case FourCc("BC5S"):
            return BlockFormat::kBc5Signed;
        default:
            return std::nullopt;
    }
}

Layout FromDxgi(std::uint32_t dxgi) {
    switch (dxgi) {
        case 2:
            return PlainWideLayout(WideType::kFloat, 4);  // R32G32B32A32_FLOAT
        case 10:
            return PlainWideLayout(WideType::kHalf, 4);  // R16G16B16A16_FLOAT
        case 11:
            return PlainWideLayout(WideType::kUnorm16, 4);  // R16G16B16A16_UNORM
        case 35:
            return PlainWideLayout(WideType::kUnorm16, 2);  // R16G16_UNORM
        case 56:
            return PlainWideLayout(WideType::kUnorm16, 1);  // R16_UNORM
        case 24:
            return MaskedLayout{32, 0x3ff, 0xffc00, 0x3ff00000, 0xc0000000, false};
        case 27:
        case 28:
        case 29:  // R8G8B8A8
            return MaskedLayout{32, 0xff, 0xff00, 0xff0000, 0xff000000, false};
        case 49:
            return MaskedLayout{16, 0xff, 0xff00, 0, 0, false};  // R8G8_UNORM
        case 61:
            return MaskedLayout{8, 0xff, 0, 0, 0, true};  // R8_UNORM
        case 65:
            return MaskedLayout{8, 0, 0, 0, 0xff, false};  // A8_UNORM
        case 85:
            return MaskedLayout{16, 0xf800, 0x7e0, 0x1f, 0, false};  // B5G6R5
        case 86:
            return MaskedLayout{16, 0x7c00, 0x3e0, 0x1f, 0x8000, false};  // B5G5R5A1
        case 87:
        case 90:
        case 91:  // B8G8R8A8
            return MaskedLayout{32, 0xff0000, 0xff00, 0xff, 0xff000000, false};
        case 88:
        case 92:
        case 93:  // B8G8R8X8
            return MaskedLayout{32, 0xff0000, 0xff00, 0xff, 0, false};
        case 70:
        case 71:
        case 72:
            return BlockFormat::kBc1;
        case 73:
        case 74:
        case 75:
            return BlockFormat::kBc2;
        case 76:
        case 77:
        case 78:
            return BlockFormat::kBc3;
        case 79:
        case 80:
            return BlockFormat::kBc4;
        case 81:
            return BlockFormat::kBc4Signed;
        case 82:
        case 83:
            return BlockFormat::kBc5;
        case 84:
            return BlockFormat::kBc5Signed;
        case 94:
        case 95:
            return BlockFormat::kBc6h;
        case 96:
            return BlockFormat::kBc6hSigned;
        case 97:
        case 98:
        case 99:
            return BlockFormat::kBc7;
        default:
            throw DecodeError("a DDS texture format Mosaivo does not read (DXGI format " +
                              std::to_string(dxgi) + ")");
    }
}

// Where the texture's images lie: layers (cube faces, array layers) of
// `levels` mip levels each, in that order from `dataOffset` on.
struct Texture {
    int width, height;
    Layout layout;
    std::size_t dataOffset;
    int levels = 1;
    int layers = 1;
    LayerKind layerKind = LayerKind::kNone;
    // DXT5nm: a normal map's X in alpha and Y in green.
    bool swizzledNormals = false;
    // The DX10 header says the colour is sRGB-encoded.
    bool srgb = false;
};

// The DXGI formats whose colour is sRGB-encoded.
bool IsSrgbDxgi(std::uint32_t dxgi) {
    switch (dxgi) {
        case 29:  // R8G8B8A8_UNORM_SRGB
        case 72:  // BC1_UNORM_SRGB
        case 75:
        case 78:
        case 91:  // B8G8R8A8_UNORM_SRGB
        case 93:
        case 99:  // BC7_UNORM_SRGB
            return true;
        default:
            return false;
    }
}

// How the texture stores its texels, for the status bar.
std::string StorageName(const Texture& texture) {
    std::string name;
    if (const auto* masks = std::get_if<MaskedLayout>(&texture.layout))
        name = MaskedLayoutName(*masks);
    else if (const auto* wide = std::get_if<WideLayout>(&texture.layout))
        name = WideLayoutName(*wide);
    else
        name = texture.swizzledNormals ? "DXT5nm"
                                       : BlockFormatName(std::get<BlockFormat>(texture.layout));
    return WithSrgb(name, texture.srgb);
}

// Levels below the top one count only where the full chain has them; a
// volume shows its first slice alone, as its levels hold every slice.
void ReadLevelsAndLayers(const LittleEndian& in, Texture& texture) {
    const int fullChain = std::bit_width(std::uint32_t(std::max(texture.width, texture.height)));
    const std::uint32_t caps2 = in.u32(112);
    if (caps2 & kVolume) return;
    texture.levels = std::clamp(int(std::min<std::uint32_t>(in.u32(28), 64)), 1, fullChain);
    if (in.u32(84) == FourCc("DX10")) {
        const std::uint32_t arraySize =
            std::min<std::uint32_t>(in.u32(kHeaderEnd + 12), kMostImages);
        const bool cube = (in.u32(kHeaderEnd + 8) & kDx10CubeMap) != 0;
        texture.layers = int(std::max<std::uint32_t>(arraySize, 1)) * (cube ? kCubeFaces : 1);
        texture.layerKind = cube                 ? LayerKind::kCubeFace
                            : texture.layers > 1 ? LayerKind::kArrayLayer
                                                 : LayerKind::kNone;
    } else if (caps2 & kCubeMap) {
        texture.layers = std::max(std::popcount(caps2 & (0x3Fu * kFirstCubeFace)), 1);
        texture.layerKind = LayerKind::kCubeFace;
    }
}

Texture ReadHeader(const LittleEndian& in) {
    if (in.u32(4) != 124 || in.u32(76) != 32) ThrowDamaged("DDS header of the wrong size");
    const std::uint32_t height = in.u32(12), width = in.u32(16);
    if (width == 0 || height == 0) ThrowDamaged("a texture of no pixels");
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    Texture texture{int(width), int(height), MaskedLayout{}, kHeaderEnd};

    ReadLevelsAndLayers(in, texture);
    const std::uint32_t flags = in.u32(80), fourCc = in.u32(84);
    if (flags & kFourCc) {
        if (fourCc == FourCc("DX10")) {
            texture.layout = FromDxgi(in.u32(kHeaderEnd));
            texture.srgb = IsSrgbDxgi(in.u32(kHeaderEnd));
            texture.dataOffset = kHeaderEnd + kDx10HeaderBytes;
        } else if (const std::optional<BlockFormat> block = FromFourCc(fourCc)) {
            texture.layout = *block;
            texture.swizzledNormals =
                *block == BlockFormat::kBc3 && ((flags & kNormalMap) || fourCc == FourCc("RXGB"));
        } else {
            throw DecodeError("a DDS texture format Mosaivo does not read (\"" +
                              FormatName(fourCc) + "\")");
        }
        return texture;
    }
    const std::uint32_t bitCount = in.u32(88);
    if (!(flags & (kRgb | kLuminance | kAlphaOnly)) ||
        (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32))
        ThrowDamaged("a DDS pixel format without a layout");
    MaskedLayout masks{int(bitCount),
                       in.u32(92),
                       in.u32(96),
                       in.u32(100),
                       flags & (kAlphaPixels | kAlphaOnly) ? in.u32(104) : 0u,
                       (flags & kLuminance) != 0};
    const std::uint32_t all = masks.red | masks.green | masks.blue | masks.alpha;
    if (all == 0 || (bitCount < 32 && all >> bitCount != 0))
        ThrowDamaged("pixel masks outside the pixel");
    texture.layout = masks;
    return texture;
}

// Bytes of one image of the layout at that size.
std::uint64_t SurfaceBytes(const Layout& layout, int width, int height) {
    if (const auto* masks = std::get_if<MaskedLayout>(&layout))
        return std::uint64_t(PixelBytes(*masks)) * std::uint64_t(width) * std::uint64_t(height);
    if (const auto* wide = std::get_if<WideLayout>(&layout))
        return std::uint64_t(PixelBytes(*wide)) * std::uint64_t(width) * std::uint64_t(height);
    return BlockImageBytes(width, height, std::get<BlockFormat>(layout));
}

// Bytes of the first `levels` levels of one layer.
std::uint64_t LayerBytes(const Texture& texture, int levels) {
    std::uint64_t bytes = 0;
    for (int level = 0; level < levels; ++level)
        bytes += SurfaceBytes(texture.layout, LevelSide(texture.width, level),
                              LevelSide(texture.height, level));
    return bytes;
}

// The images kept: every one when the file holds them all within the
// limits, else as many as the limits let through, else, for a file whose
// other images are missing or damaged, the first image alone.
KeptImages KeptOf(const Texture& texture, std::size_t fileBytes) {
    const bool allInFile = texture.dataOffset <= fileBytes &&
                           LayerBytes(texture, texture.levels) * std::uint64_t(texture.layers) <=
                               fileBytes - texture.dataOffset;
    if (!allInFile) return {1, 1, false};
    return KeepWithinLimits(texture.width, texture.height, texture.levels, texture.layers);
}

// A unit normal's third component from the two stored (0..255 for -1..1),
// stored alike: z = √(1 − x² − y²), 0 where x and y leave no room.
int RebuiltZ(int x, int y) {
    const double nx = x / 127.5 - 1, ny = y / 127.5 - 1;
    const double z = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    return int(std::lround((z + 1) * 127.5));
}

// BC5's two channels and DXT5nm's (X in alpha, Y in green) as the normal
// they encode, its Z rebuilt.
QImage DecodeNormalBlocks(const std::uint8_t* data, int width, int height, BlockFormat format,
                          bool swizzled) {
    const std::size_t blockBytes = BlockBytes(format);
    const std::size_t rowBytes = std::size_t((width + 3) / 4) * blockBytes;
    return AssembleBlocks(width, height, false, [&](int bx, int by) {
        Texels texels =
            DecodeBlock(format, data + std::size_t(by) * rowBytes + std::size_t(bx) * blockBytes);
        for (QRgb& texel : texels) {
            const int x = swizzled ? qAlpha(texel) : qRed(texel), y = qGreen(texel);
            texel = qRgb(x, y, RebuiltZ(x, y));
        }
        return texels;
    });
}

// One image of `width` × `height` at `offset`, all of it inside the file.
QImage DecodeSurface(std::string_view bytes, const Texture& texture, int width, int height,
                     std::size_t offset) {
    const std::uint64_t needed = SurfaceBytes(texture.layout, width, height);
    if (offset > bytes.size() || needed > bytes.size() - offset) ThrowDamaged("cut short");
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data() + offset);
    if (const auto* masks = std::get_if<MaskedLayout>(&texture.layout))
        return DecodeMaskedPixels(data, PixelBytes(*masks) * std::size_t(width), width, height,
                                  *masks);
    if (const auto* wide = std::get_if<WideLayout>(&texture.layout))
        return DecodeWidePixels(data, PixelBytes(*wide) * std::size_t(width), width, height, *wide);
    const BlockFormat format = std::get<BlockFormat>(texture.layout);
    if (texture.swizzledNormals || format == BlockFormat::kBc5 || format == BlockFormat::kBc5Signed)
        return DecodeNormalBlocks(data, width, height, format, texture.swizzledNormals);
    return DecodeBlockPixels(data, width, height, format);
}

}  // namespace

bool IsDds(std::string_view bytes) { return bytes.starts_with("DDS "); }

DeclaredPicture DeclareDds(std::string_view bytes) {
    const Texture texture = ReadHeader(LittleEndian(bytes));
    return {QSize(texture.width, texture.height),
            KeptOf(texture, bytes.size()).pixels(texture.width, texture.height),
            PicturePixelBytes(texture.layout)};
}

DecodedTexture DecodeDds(std::string_view bytes) {
    const Texture texture = ReadHeader(LittleEndian(bytes));
    const KeptImages kept = KeptOf(texture, bytes.size());
    DecodedTexture decoded;
    decoded.levels = kept.levels;
    decoded.layers = kept.layers;
    decoded.layerKind = kept.layers > 1 ? texture.layerKind : LayerKind::kNone;
    decoded.levelsCut = kept.levelsCut;
    decoded.format = StorageName(texture);
    // The file holds each layer's levels in turn, those left out too.
    const std::uint64_t storedLayerBytes = LayerBytes(texture, texture.levels);
    for (int layer = 0; layer < kept.layers; ++layer) {
        std::size_t offset =
            texture.dataOffset + std::size_t(storedLayerBytes * std::uint64_t(layer));
        for (int level = 0; level < kept.levels; ++level) {
            const int width = LevelSide(texture.width, level);
            const int height = LevelSide(texture.height, level);
            decoded.images.push_back(DecodeSurface(bytes, texture, width, height, offset));
            offset += std::size_t(SurfaceBytes(texture.layout, width, height));
        }
    }
    return decoded;
}

}  // namespace platform::picture
