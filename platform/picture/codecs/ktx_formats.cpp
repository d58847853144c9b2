#include "platform/picture/codecs/ktx_formats.h"

#include <cstdio>
#include <string>

#include "platform/picture/codecs/basis_uastc.h"
#include "platform/picture/codecs/format_names.h"
#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

constexpr int kNone = WideLayout::kNone;

[[noreturn]] void Unread(const std::string& name) {
    throw DecodeError("a KTX texture format Mosaivo does not read (" + name + ")");
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The block formats both versions name, Vulkan's number first, and whether
// their colour is sRGB-encoded.
struct NamedBlocks {
    std::uint32_t vulkan, openGl;
    BlockLayout layout;
    bool srgb = false;
};
constexpr NamedBlocks kBlockFormats[] = {
    {131, 0x83F0, {BlockFormat::kBc1, true}},        // BC1 RGB
    {132, 0x8C4C, {BlockFormat::kBc1, true}, true},  // BC1 RGB sRGB
    {133, 0x83F1, {BlockFormat::kBc1}},
    {134, 0x8C4D, {BlockFormat::kBc1}, true},
    {135, 0x83F2, {BlockFormat::kBc2}},
    {136, 0x8C4E, {BlockFormat::kBc2}, true},
    {137, 0x83F3, {BlockFormat::kBc3}},
    {138, 0x8C4F, {BlockFormat::kBc3}, true},
    {139, 0x8DBB, {BlockFormat::kBc4}},
    {140, 0x8DBC, {BlockFormat::kBc4Signed}},
    {141, 0x8DBD, {BlockFormat::kBc5}},
    {142, 0x8DBE, {BlockFormat::kBc5Signed}},
    {143, 0x8E8F, {BlockFormat::kBc6h}},
    {144, 0x8E8E, {BlockFormat::kBc6hSigned}},
    {145, 0x8E8C, {BlockFormat::kBc7}},
    {146, 0x8E8D, {BlockFormat::kBc7}, true},
};

// Families of formats that textures use and Mosaivo does not read, by name.
struct NamedRange {
    std::uint32_t first, last;
    const char* name;
};
constexpr NamedRange kUnreadVulkan[] = {
    {147, 152, "ETC2"},
    {153, 156, "EAC"},
    {157, 184, "ASTC"},
    {1000054000, 1000054007, "PVRTC"},
    {1000066000, 1000066013, "ASTC HDR"},
};
constexpr NamedRange kUnreadOpenGl[] = {
    {0x8D64, 0x8D64, "ETC1"},  {0x9270, 0x9279, "ETC2"}, {0x93B0, 0x93DD, "ASTC"},
    {0x8C00, 0x8C03, "PVRTC"}, {0x8C92, 0x8C93, "ATC"},  {0x87EE, 0x87EE, "ATC"},
};

MaskedLayout Masked(int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                    std::uint32_t alpha = 0) {
    return {bits, red, green, blue, alpha, false};
}
// One channel, shown grey.
const MaskedLayout kGrey8{8, 0xFF, 0, 0, 0, true};
const MaskedLayout kRg8 = Masked(16, 0xFF, 0xFF00, 0);
const MaskedLayout kRgb8 = Masked(24, 0xFF, 0xFF00, 0xFF0000);
const MaskedLayout kBgr8 = Masked(24, 0xFF0000, 0xFF00, 0xFF);
const MaskedLayout kRgba8 = Masked(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
const MaskedLayout kBgra8 = Masked(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);

}  // namespace

KtxLayout FromVulkanFormat(std::uint32_t vkFormat) {
    for (const NamedBlocks& blocks : kBlockFormats)
        if (blocks.vulkan == vkFormat) return blocks.layout;
    switch (vkFormat) {
        case 1:  // R4G4_UNORM_PACK8
            return Masked(8, 0xF0, 0x0F, 0);
        case 2:  // R4G4B4A4_UNORM_PACK16
            return Masked(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
        case 3:  // B4G4R4A4_UNORM_PACK16
            return Masked(16, 0x00F0, 0x0F00, 0xF000, 0x000F);
        case 4:  // R5G6B5_UNORM_PACK16
            return Masked(16, 0xF800, 0x07E0, 0x001F);
        case 5:  // B5G6R5_UNORM_PACK16
            return Masked(16, 0x001F, 0x07E0, 0xF800);
        case 6:  // R5G5B5A1_UNORM_PACK16
            return Masked(16, 0xF800, 0x07C0, 0x003E, 0x0001);
        case 7:  // B5G5R5A1_UNORM_PACK16
            return Masked(16, 0x003E, 0x07C0, 0xF800, 0x0001);
        case 8:  // A1R5G5B5_UNORM_PACK16
            return Masked(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
        case 9:
        case 15:  // R8_UNORM, R8_SRGB
            return kGrey8;
        case 16:
        case 22:
            return kRg8;
        case 23:
        case 29:
            return kRgb8;
        case 30:
        case 36:
            return kBgr8;
        case 37:
        case 43:
        case 51:  // A8B8G8R8_UNORM_PACK32: the same bytes
        case 57:
            return kRgba8;
        case 44:
        case 50:
            return kBgra8;
        case 58:  // A2R10G10B10_UNORM_PACK32
            return Masked(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000);
        case 64:  // A2B10G10R10_UNORM_PACK32
            return Masked(32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000);
        case 70:
        case 77:
        case 84:
        case 91:  // R16…_UNORM
            return PlainWideLayout(WideType::kUnorm16, int(vkFormat - 70) / 7 + 1);
        case 76:
        case 83:
        case 90:
        case 97:  // R16…_SFLOAT
            return PlainWideLayout(WideType::kHalf, int(vkFormat - 76) / 7 + 1);
        case 100:
        case 103:
        case 106:
        case 109:  // R32…_SFLOAT
            return PlainWideLayout(WideType::kFloat, int(vkFormat - 100) / 3 + 1);
        default:
            break;
    }
    for (const NamedRange& range : kUnreadVulkan)
        if (vkFormat >= range.first && vkFormat <= range.last) Unread(range.name);
    Unread("Vulkan format " + std::to_string(vkFormat));
}

bool IsSrgbVulkanFormat(std::uint32_t vkFormat) {
    for (const NamedBlocks& blocks : kBlockFormats)
        if (blocks.vulkan == vkFormat) return blocks.srgb;
    switch (vkFormat) {
        case 15:  // R8_SRGB
        case 22:  // R8G8_SRGB
        case 29:  // R8G8B8_SRGB
        case 36:  // B8G8R8_SRGB
        case 43:  // R8G8B8A8_SRGB
        case 50:  // B8G8R8A8_SRGB
        case 57:  // A8B8G8R8_SRGB_PACK32
            return true;
        default:
            return false;
    }
}

KtxLayout FromOpenGlFormat(std::uint32_t glType, std::uint32_t glFormat,
                           std::uint32_t glInternalFormat) {
    enum : std::uint32_t {
        kUnsignedByte = 0x1401,
        kUnsignedShort = 0x1403,
        kFloat = 0x1406,
        kHalfFloat = 0x140B,
        kHalfFloatOes = 0x8D61,
        kShort565 = 0x8363,
        kShort4444 = 0x8033,
        kShort5551 = 0x8034,
        kInt2101010Rev = 0x8368,
        kRed = 0x1903,
        kAlpha = 0x1906,
        kRgb = 0x1907,
        kRgba = 0x1908,
        kLuminance = 0x1909,
        kLuminanceAlpha = 0x190A,
        kBgr = 0x80E0,
        kBgra = 0x80E1,
        kRg = 0x8227,
    };
    if (glType == 0) {
        for (const NamedBlocks& blocks : kBlockFormats)
            if (blocks.openGl == glInternalFormat) return blocks.layout;
        for (const NamedRange& range : kUnreadOpenGl)
            if (glInternalFormat >= range.first && glInternalFormat <= range.last)
                Unread(range.name);
        Unread("OpenGL format " + Hex(glInternalFormat));
    }
    // Where each stored channel goes: red, green, blue, alpha; grey is the
    // first channel shown in all three.
    struct Order {
        int channels;
        std::array<int, 4> sources;
        bool grey = false;
    };
    Order order{};
    switch (glFormat) {
        case kRed:
        case kLuminance:
            order = {1, {0, 0, 0, kNone}, true};
            break;
        case kAlpha:
            order = {1, {kNone, kNone, kNone, 0}};
            break;
        case kLuminanceAlpha:
            order = {2, {0, 0, 0, 1}, true};
            break;
        case kRg:
            order = {2, {0, 1, kNone, kNone}};
            break;
        case kRgb:
            order = {3, {0, 1, 2, kNone}};
            break;
        case kBgr:
            order = {3, {2, 1, 0, kNone}};
            break;
        case kRgba:
            order = {4, {0, 1, 2, 3}};
            break;
        case kBgra:
            order = {4, {2, 1, 0, 3}};
            break;
        default:
            Unread("OpenGL pixel format " + Hex(glFormat));
    }
    switch (glType) {
        case kUnsignedByte: {
            if (order.grey)
                return MaskedLayout{
                    8 * order.channels, 0xFF, 0, 0, order.sources[3] == kNone ? 0u : 0xFF00u, true};
            std::array<std::uint32_t, 4> masks{};
            for (std::size_t c = 0; c < 4; ++c)
                if (order.sources[c] != kNone) masks[c] = 0xFFu << (8 * order.sources[c]);
            return Masked(8 * order.channels, masks[0], masks[1], masks[2], masks[3]);
        }
        case kUnsignedShort:
            return WideLayout{WideType::kUnorm16, order.channels, order.sources};
        case kHalfFloat:
        case kHalfFloatOes:
            return WideLayout{WideType::kHalf, order.channels, order.sources};
        case kFloat:
            return WideLayout{WideType::kFloat, order.channels, order.sources};
        case kShort565:
            if (glFormat == kRgb) return Masked(16, 0xF800, 0x07E0, 0x001F);
            break;
        case kShort4444:
            if (glFormat == kRgba) return Masked(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
            break;
        case kShort5551:
            if (glFormat == kRgba) return Masked(16, 0xF800, 0x07C0, 0x003E, 0x0001);
            break;
        case kInt2101010Rev:
            if (glFormat == kRgba) return Masked(32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000);
            break;
        default:
            break;
    }
    Unread("OpenGL pixel type " + Hex(glType));
}

bool IsSrgbOpenGlFormat(std::uint32_t glInternalFormat) {
    for (const NamedBlocks& blocks : kBlockFormats)
        if (blocks.openGl == glInternalFormat) return blocks.srgb;
    // SRGB, SRGB8, SRGB_ALPHA, SRGB8_ALPHA8 and the sRGB luminances
    return glInternalFormat >= 0x8C40 && glInternalFormat <= 0x8C47;
}

int PicturePixelBytes(const BlockLayout& layout) { return PicturePixelBytes(layout.format); }

int PicturePixelBytes(const UastcLayout&) { return 4; }

std::string KtxLayoutName(const KtxLayout& layout) {
    if (const auto* masked = std::get_if<MaskedLayout>(&layout)) return MaskedLayoutName(*masked);
    if (const auto* wide = std::get_if<WideLayout>(&layout)) return WideLayoutName(*wide);
    if (const auto* blocks = std::get_if<BlockLayout>(&layout))
        return BlockFormatName(blocks->format);
    return "Basis UASTC";
}

KtxLayout Swizzled(const KtxLayout& layout, std::string_view swizzle) {
    swizzle = swizzle.substr(0, swizzle.find('\0'));
    if (swizzle.size() != 4 || swizzle.find_first_not_of("rgba01") != std::string_view::npos ||
        swizzle == "rgba")
        return layout;
    // A missing colour is none and a missing alpha full: full colour and no
    // alpha cannot be had, and stay as stored.
    const auto source = [&](std::size_t channel) -> int {
        const char letter = swizzle[channel];
        if (letter == '0' || letter == '1')
            return (letter == '1') == (channel < 3) ? int(channel) : -1;
        return int(std::string_view("rgba").find(letter));
    };
    if (const auto* masked = std::get_if<MaskedLayout>(&layout)) {
        const std::array<std::uint32_t, 4> masks = {masked->red, masked->green, masked->blue,
                                                    masked->alpha};
        std::array<std::uint32_t, 4> mapped{};
        for (std::size_t c = 0; c < 4; ++c)
            mapped[c] = source(c) < 0 ? 0 : masks[std::size_t(source(c))];
        // Every channel is mapped: grey is three channels now.
        return MaskedLayout{masked->bitCount, mapped[0], mapped[1], mapped[2], mapped[3], false};
    }
    if (const auto* wide = std::get_if<WideLayout>(&layout)) {
        WideLayout mapped = *wide;
        for (std::size_t c = 0; c < 4; ++c)
            mapped.sources[c] = source(c) < 0 ? kNone : wide->sources[std::size_t(source(c))];
        return mapped;
    }
    return layout;
}

std::size_t RowBytes(const KtxLayout& layout, int width, std::size_t rowAlignment) {
    std::size_t bytes = 0;
    if (const auto* masked = std::get_if<MaskedLayout>(&layout))
        bytes = PixelBytes(*masked) * std::size_t(width);
    else if (const auto* wide = std::get_if<WideLayout>(&layout))
        bytes = PixelBytes(*wide) * std::size_t(width);
    else if (const auto* blocks = std::get_if<BlockLayout>(&layout))
        return BlockImageBytes(width, 1, blocks->format);
    else
        return std::size_t((width + 3) / 4) * 16;
    return (bytes + rowAlignment - 1) / rowAlignment * rowAlignment;
}

std::size_t ImageBytes(const KtxLayout& layout, int width, int height, std::size_t rowAlignment) {
    const bool blocks =
        std::holds_alternative<BlockLayout>(layout) || std::holds_alternative<UastcLayout>(layout);
    const std::size_t rows = blocks ? std::size_t((height + 3) / 4) : std::size_t(height);
    return RowBytes(layout, width, rowAlignment) * rows;
}

QImage DecodeKtxImage(const KtxLayout& layout, const std::uint8_t* data, int width, int height,
                      std::size_t rowAlignment) {
    const std::size_t rowBytes = RowBytes(layout, width, rowAlignment);
    if (const auto* masked = std::get_if<MaskedLayout>(&layout))
        return DecodeMaskedPixels(data, rowBytes, width, height, *masked);
    if (const auto* wide = std::get_if<WideLayout>(&layout))
        return DecodeWidePixels(data, rowBytes, width, height, *wide);
    if (const auto* blocks = std::get_if<BlockLayout>(&layout))
        return DecodeBlockPixels(data, width, height, blocks->format, blocks->opaque);
    const UastcChannels channels = std::get<UastcLayout>(layout).channels;
    return AssembleBlocks(width, height, channels == UastcChannels::kRgba, [&](int bx, int by) {
        Texels texels = DecodeUastcBlock(data + std::size_t(by) * rowBytes + std::size_t(bx) * 16);
        if (channels == UastcChannels::kRrrg || channels == UastcChannels::kRg) {
            const bool greenInAlpha = channels == UastcChannels::kRrrg;
            for (QRgb& texel : texels)
                texel = qRgb(qRed(texel), greenInAlpha ? qAlpha(texel) : qGreen(texel), 0);
        }
        return texels;
    });
}

}  // namespace platform::picture
