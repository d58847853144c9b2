#include "platform/picture/codecs/dds_decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/picture/codecs/block_formats.h"
#include "platform/picture/codecs/half_float.h"
#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/codecs/view_transform.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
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

// Pixels of 8 to 32 bits whose channels the masks pick out.
struct MaskedLayout {
    int bitCount;
    std::uint32_t red, green, blue, alpha;
    bool luminance;
};

// Four channels of 16- or 32-bit floats, red first (DXGI's R16G16B16A16_FLOAT
// and R32G32B32A32_FLOAT).
struct FloatLayout {
    int bytesPerChannel;
};

using Layout = std::variant<MaskedLayout, FloatLayout, BlockFormat>;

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
            return FloatLayout{4};  // R32G32B32A32_FLOAT
        case 10:
            return FloatLayout{2};  // R16G16B16A16_FLOAT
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
    // Levels past the pixel limit were left out.
    bool levelsCut = false;
    // DXT5nm: a normal map's X in alpha and Y in green.
    bool swizzledNormals = false;
};

// One image of the texture: its size and where its data starts.
struct Surface {
    int width, height;
    std::size_t offset;
};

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
        texture.layers = std::popcount(caps2 & (0x3Fu * kFirstCubeFace));
        texture.layers = std::max(texture.layers, 1);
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

// Scales a masked channel of any width to 0..255; an empty mask gives `absent`.
class Channel {
  public:
    Channel(std::uint32_t mask, int absent)
        : mask_(mask),
          shift_(mask ? std::countr_zero(mask) : 0),
          max_(mask ? mask >> shift_ : 0),
          absent_(absent) {}
    int operator()(std::uint32_t pixel) const {
        if (max_ == 0) return absent_;
        return int((std::uint64_t((pixel & mask_) >> shift_) * 255 + max_ / 2) / max_);
    }

  private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
    int absent_;
};

QImage NewSurfaceImage(const Surface& surface, bool alpha) {
    QImage image = NewLargeImage(surface.width, surface.height,
                                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) throw DecodeError(kOutOfMemoryReason);
    return image;
}

// The bytes of one image of `rowBytes` × `rows`, all of it inside the file.
const std::uint8_t* SurfaceData(std::string_view bytes, const Surface& surface,
                                std::size_t rowBytes, std::size_t rows) {
    const std::size_t needed = rowBytes * rows;
    if (surface.offset > bytes.size() || needed > bytes.size() - surface.offset)
        ThrowDamaged("cut short");
    return reinterpret_cast<const std::uint8_t*>(bytes.data() + surface.offset);
}

QImage DecodeMasked(std::string_view bytes, const Surface& surface, const MaskedLayout& layout) {
    const std::size_t pixelBytes = std::size_t(layout.bitCount) / 8;
    const std::size_t rowBytes = pixelBytes * std::size_t(surface.width);
    const std::uint8_t* data = SurfaceData(bytes, surface, rowBytes, std::size_t(surface.height));
    QImage image = NewSurfaceImage(surface, layout.alpha != 0);
    const Channel red(layout.red, 0), green(layout.green, 0), blue(layout.blue, 0),
        alpha(layout.alpha, 255);
    const bool alphaOnly = layout.alpha && !(layout.red | layout.green | layout.blue);
    for (int y = 0; y < surface.height; ++y) {
        const std::uint8_t* in8 = data + std::size_t(y) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < surface.width; ++x, in8 += pixelBytes) {
            std::uint32_t pixel = 0;
            for (std::size_t b = 0; b < pixelBytes; ++b) pixel |= std::uint32_t(in8[b]) << (8 * b);
            const int r = red(pixel);
            const int g = layout.luminance ? r : green(pixel);
            const int bl = layout.luminance ? r : blue(pixel);
            const int a = alpha(pixel);
            out[x] = alphaOnly ? qRgba(255, 255, 255, a) : qRgba(r, g, bl, a);
        }
    }
    return image;
}

// Float colour through the view transform; the alpha, straight as stored,
// clipped to 0..1.
QImage DecodeFloat(std::string_view bytes, const Surface& surface, const FloatLayout& layout) {
    const std::size_t pixelBytes = 4 * std::size_t(layout.bytesPerChannel);
    const std::size_t rowBytes = pixelBytes * std::size_t(surface.width);
    const std::uint8_t* data = SurfaceData(bytes, surface, rowBytes, std::size_t(surface.height));
    QImage image = NewSurfaceImage(surface, true);
    const auto channel = [&](const std::uint8_t* at) {
        if (layout.bytesPerChannel == 2) return HalfToFloat(std::uint16_t(at[0] | at[1] << 8));
        return std::bit_cast<float>(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                    std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24);
    };
    const std::size_t step = std::size_t(layout.bytesPerChannel);
    for (int y = 0; y < surface.height; ++y) {
        const std::uint8_t* pixel = data + std::size_t(y) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < surface.width; ++x, pixel += pixelBytes) {
            const QRgb colour =
                LinearToRgb32(channel(pixel), channel(pixel + step), channel(pixel + 2 * step));
            const float alpha = channel(pixel + 3 * step);
            const int stored = alpha > 0 ? int(std::min(alpha, 1.0f) * 255 + 0.5f) : 0;
            out[x] = (colour & 0x00FFFFFFu) | QRgb(stored) << 24;
        }
    }
    return image;
}

// A unit normal's third component from the two stored (0..255 for -1..1),
// stored alike: z = √(1 − x² − y²), 0 where x and y leave no room.
int RebuiltZ(int x, int y) {
    const double nx = x / 127.5 - 1, ny = y / 127.5 - 1;
    const double z = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    return int(std::lround((z + 1) * 127.5));
}

// BC5's two channels and DXT5nm's (X in alpha, Y in green) as the normal
// they encode, its Z rebuilt; others as decoded.
QRgb ShownTexel(QRgb texel, BlockFormat format, bool swizzledNormals) {
    if (swizzledNormals)
        return qRgb(qAlpha(texel), qGreen(texel), RebuiltZ(qAlpha(texel), qGreen(texel)));
    if (format == BlockFormat::kBc5 || format == BlockFormat::kBc5Signed)
        return qRgb(qRed(texel), qGreen(texel), RebuiltZ(qRed(texel), qGreen(texel)));
    return texel;
}

// Blocks cover the picture in whole 4 × 4 squares; those on the right and
// bottom edges of a size that is no multiple of 4 are cut to fit.
QImage DecodeBlocks(std::string_view bytes, const Surface& surface, BlockFormat format,
                    bool swizzledNormals) {
    const std::size_t blocksAcross = (std::size_t(surface.width) + 3) / 4;
    const std::size_t blocksDown = (std::size_t(surface.height) + 3) / 4;
    const std::size_t rowBytes = blocksAcross * BlockBytes(format);
    const std::uint8_t* data = SurfaceData(bytes, surface, rowBytes, blocksDown);
    QImage image = NewSurfaceImage(surface, HasAlpha(format) && !swizzledNormals);
    for (std::size_t by = 0; by < blocksDown; ++by)
        for (std::size_t bx = 0; bx < blocksAcross; ++bx) {
            const Texels texels =
                DecodeBlock(format, data + by * rowBytes + bx * BlockBytes(format));
            for (int ty = 0; ty < 4; ++ty) {
                const int y = int(by) * 4 + ty;
                if (y >= surface.height) break;
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int tx = 0; tx < 4; ++tx) {
                    const int x = int(bx) * 4 + tx;
                    if (x < surface.width)
                        out[x] =
                            ShownTexel(texels[std::size_t(ty * 4 + tx)], format, swizzledNormals);
                }
            }
        }
    return image;
}

// Bytes of one image of the layout at that size.
std::uint64_t SurfaceBytes(const Layout& layout, std::uint64_t width, std::uint64_t height) {
    if (const auto* masks = std::get_if<MaskedLayout>(&layout))
        return width * height * std::uint64_t(masks->bitCount / 8);
    if (const auto* floats = std::get_if<FloatLayout>(&layout))
        return width * height * 4 * std::uint64_t(floats->bytesPerChannel);
    return (width + 3) / 4 * ((height + 3) / 4) * BlockBytes(std::get<BlockFormat>(layout));
}

int LevelSide(int top, int level) { return std::max(1, top >> level); }

// Pixels of `levels` levels of one layer.
std::uint64_t LayerPixels(const Texture& texture, int levels) {
    std::uint64_t pixels = 0;
    for (int level = 0; level < levels; ++level)
        pixels += std::uint64_t(LevelSide(texture.width, level)) *
                  std::uint64_t(LevelSide(texture.height, level));
    return pixels;
}

// Every image when the file holds them all within the limits; else the top
// level of every layer (said to be cut), else the first image alone, as a
// file whose other images are missing or damaged shows.
void FitToLimits(Texture& texture, std::size_t fileBytes) {
    std::uint64_t layerBytes = 0;
    for (int level = 0; level < texture.levels; ++level)
        layerBytes += SurfaceBytes(texture.layout, std::uint64_t(LevelSide(texture.width, level)),
                                   std::uint64_t(LevelSide(texture.height, level)));
    const bool allInFile =
        texture.dataOffset <= fileBytes &&
        layerBytes * std::uint64_t(texture.layers) <= fileBytes - texture.dataOffset;
    if (!allInFile) {
        texture.levels = texture.layers = 1;
        texture.layerKind = LayerKind::kNone;
        return;
    }
    const auto fits = [&](int levels) {
        return LayerPixels(texture, levels) * std::uint64_t(texture.layers) <=
                   std::uint64_t(kMaxPixels) &&
               std::int64_t(levels) * texture.layers <= kMostImages;
    };
    if (fits(texture.levels)) return;
    texture.levelsCut = texture.levels > 1;
    texture.levels = 1;
    if (!fits(1)) {
        texture.levelsCut = true;
        texture.layers = 1;
        texture.layerKind = LayerKind::kNone;
    }
}

QImage DecodeSurface(std::string_view bytes, const Texture& texture, const Surface& surface) {
    if (const auto* masks = std::get_if<MaskedLayout>(&texture.layout))
        return DecodeMasked(bytes, surface, *masks);
    if (const auto* floats = std::get_if<FloatLayout>(&texture.layout))
        return DecodeFloat(bytes, surface, *floats);
    return DecodeBlocks(bytes, surface, std::get<BlockFormat>(texture.layout),
                        texture.swizzledNormals);
}

}  // namespace

bool IsDds(std::string_view bytes) { return bytes.starts_with("DDS "); }

DecodedTexture DecodeDds(std::string_view bytes) {
    const LittleEndian in(bytes);
    Texture texture = ReadHeader(in);
    // The file holds each layer's levels in turn, those past the limit too.
    const int storedLevels = texture.levels;
    FitToLimits(texture, bytes.size());
    std::uint64_t storedLayerBytes = 0;
    DecodedTexture decoded;
    decoded.levels = texture.levels;
    decoded.layers = texture.layers;
    decoded.layerKind = texture.layerKind;
    decoded.levelsCut = texture.levelsCut;
    for (int level = 0; level < storedLevels; ++level)
        storedLayerBytes +=
            SurfaceBytes(texture.layout, std::uint64_t(LevelSide(texture.width, level)),
                         std::uint64_t(LevelSide(texture.height, level)));
    for (int layer = 0; layer < texture.layers; ++layer) {
        std::size_t offset =
            texture.dataOffset + std::size_t(storedLayerBytes) * std::size_t(layer);
        for (int level = 0; level < texture.levels; ++level) {
            const Surface surface{LevelSide(texture.width, level), LevelSide(texture.height, level),
                                  offset};
            decoded.images.push_back(DecodeSurface(bytes, texture, surface));
            offset += std::size_t(SurfaceBytes(texture.layout, std::uint64_t(surface.width),
                                               std::uint64_t(surface.height)));
        }
    }
    return decoded;
}

}  // namespace platform::picture
