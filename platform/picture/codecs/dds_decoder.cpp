#include "platform/picture/codecs/dds_decoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/picture/codecs/block_formats.h"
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
                        kLuminance = 0x20000;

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

struct Texture {
    int width, height;
    Layout layout;
    std::size_t dataOffset;
};

Texture ReadHeader(const LittleEndian& in) {
    if (in.u32(4) != 124 || in.u32(76) != 32) ThrowDamaged("DDS header of the wrong size");
    const std::uint32_t height = in.u32(12), width = in.u32(16);
    if (width == 0 || height == 0) ThrowDamaged("a texture of no pixels");
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    Texture texture{int(width), int(height), MaskedLayout{}, kHeaderEnd};

    const std::uint32_t flags = in.u32(80), fourCc = in.u32(84);
    if (flags & kFourCc) {
        if (fourCc == FourCc("DX10")) {
            texture.layout = FromDxgi(in.u32(kHeaderEnd));
            texture.dataOffset = kHeaderEnd + kDx10HeaderBytes;
        } else if (const std::optional<BlockFormat> block = FromFourCc(fourCc)) {
            texture.layout = *block;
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

// The top mip level of the first surface, all of it inside the file.
const std::uint8_t* SurfaceData(const LittleEndian& in, std::string_view bytes,
                                const Texture& texture, std::size_t needed) {
    if (texture.dataOffset > in.size() || needed > in.size() - texture.dataOffset)
        ThrowDamaged("cut short");
    return reinterpret_cast<const std::uint8_t*>(bytes.data() + texture.dataOffset);
}

}  // namespace

bool IsDds(std::string_view bytes) { return bytes.starts_with("DDS "); }

QSize DdsPictureSize(std::string_view bytes) {
    const Texture texture = ReadHeader(LittleEndian(bytes));
    return QSize(texture.width, texture.height);
}

QImage DecodeDds(std::string_view bytes) {
    const LittleEndian in(bytes);
    const Texture texture = ReadHeader(in);
    const int width = texture.width, height = texture.height;
    if (const auto* masks = std::get_if<MaskedLayout>(&texture.layout)) {
        const std::size_t rowBytes = PixelBytes(*masks) * std::size_t(width);
        return DecodeMaskedPixels(SurfaceData(in, bytes, texture, rowBytes * std::size_t(height)),
                                  rowBytes, width, height, *masks);
    }
    if (const auto* wide = std::get_if<WideLayout>(&texture.layout)) {
        const std::size_t rowBytes = PixelBytes(*wide) * std::size_t(width);
        return DecodeWidePixels(SurfaceData(in, bytes, texture, rowBytes * std::size_t(height)),
                                rowBytes, width, height, *wide);
    }
    const BlockFormat format = std::get<BlockFormat>(texture.layout);
    return DecodeBlockPixels(
        SurfaceData(in, bytes, texture, BlockImageBytes(width, height, format)), width, height,
        format);
}

}  // namespace platform::picture
