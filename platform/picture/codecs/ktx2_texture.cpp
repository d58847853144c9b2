#include "platform/picture/codecs/ktx2_texture.h"

#include <algorithm>
#include <string>
#include <variant>

#include "platform/core/large_memory.h"
#include "platform/picture/codecs/format_names.h"
#include "platform/picture/codecs/ktx2_basislz.h"
#include "platform/picture/codecs/ktx_formats.h"
#include "platform/picture/codecs/ktx_inflate.h"
#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

constexpr std::size_t kLevelIndexStart = 80, kLevelEntryBytes = 24;

enum Scheme : std::uint32_t { kNone = 0, kBasisLz = 1, kZstandard = 2, kZlib = 3 };

// Colour models of the data format descriptor that name no Vulkan format.
constexpr std::uint32_t kModelEtc1s = 163, kModelUastc = 166, kModelUastcHdr = 167;

std::uint64_t U64(const LittleEndian& in, std::size_t at) {
    return std::uint64_t{in.u32(at)} | std::uint64_t{in.u32(at + 4)} << 32;
}

// The part of the file at [start, start + size), all of it inside.
std::string_view Section(std::string_view bytes, std::uint64_t start, std::uint64_t size,
                         const char* what) {
    if (start > bytes.size() || size > bytes.size() - start)
        ThrowDamaged(std::string(what) + " past the end of the file");
    return bytes.substr(start, size);
}

// The colour model of the first descriptor block, whether its colour is
// sRGB-encoded, and its samples' channel ids.
struct Descriptor {
    std::uint32_t colourModel;
    bool srgb;
    std::vector<std::uint32_t> channels;
};

Descriptor ReadDescriptor(std::string_view dfd) {
    const LittleEndian in(dfd);
    const std::size_t blockBytes = in.u32(8) >> 16;
    constexpr std::size_t kSamplesStart = 24, kSampleBytes = 16;
    if (blockBytes < kSamplesStart || blockBytes > dfd.size() - 4)
        ThrowDamaged("a data format descriptor of the wrong size");
    constexpr std::uint8_t kSrgbTransfer = 2;
    Descriptor descriptor{in.u8(12), in.u8(14) == kSrgbTransfer, {}};
    for (std::size_t at = kSamplesStart; at + kSampleBytes <= blockBytes; at += kSampleBytes)
        descriptor.channels.push_back(in.u8(4 + at + 3) & 0xF);
    return descriptor;
}

UastcChannels UastcChannelsOf(const Descriptor& descriptor) {
    switch (descriptor.channels.empty() ? 3 : descriptor.channels[0]) {
        case 0:
            return UastcChannels::kRgb;
        case 4:
            return UastcChannels::kRrr;
        case 5:
            return UastcChannels::kRrrg;
        case 6:
            return UastcChannels::kRg;
        default:
            return UastcChannels::kRgba;
    }
}

Etc1sChannels Etc1sChannelsOf(const Descriptor& descriptor) {
    constexpr std::uint32_t kRrr = 3, kGgg = 4;
    const auto channel = [&](std::size_t i) {
        return i < descriptor.channels.size() ? descriptor.channels[i] : 0u;
    };
    return {channel(0) == kRrr, channel(1) == kGgg};
}

[[noreturn]] void UnreadScheme(std::uint32_t scheme) {
    std::string name = "KTX2 supercompression scheme " + std::to_string(scheme);
    if (scheme == 0x10000) name += " (Asobo)";
    throw DecodeError(name + ", which Mosaivo does not read");
}

// What the levels hold: texels of a layout, or BasisLZ's ETC1S slices.
using Content = std::variant<KtxLayout, BasisLzImages>;

// The content, and how the file stores it, for the status bar.
struct StoredContent {
    Content content;
    std::string format;
};

int PixelBytesOf(const Content& content) {
    const auto* layout = std::get_if<KtxLayout>(&content);
    return layout ? PicturePixelBytes(*layout) : 4;
}

// The format with the supercompression of its levels, if any: "BC7, zstd".
std::string WithScheme(const std::string& format, Scheme scheme) {
    switch (scheme) {
        case kZstandard:
            return format + ", zstd";
        case kZlib:
            return format + ", zlib";
        case kNone:
        case kBasisLz:  // ETC1S's own, told by its name
            break;
    }
    return format;
}

class Ktx2Texture : public KtxTexture {
  public:
    Ktx2Texture(std::string_view bytes, const KtxShape& shape, KtxOrientation orientation,
                Scheme scheme, StoredContent stored)
        : KtxTexture(shape, orientation, WithScheme(stored.format, scheme),
                     PixelBytesOf(stored.content)),
          bytes_(bytes),
          scheme_(scheme),
          content_(std::move(stored.content)) {}

  protected:
    QImage decode(const KtxImageIndex& index) const override;

  private:
    std::string_view bytes_;
    Scheme scheme_;
    Content content_;
};

QImage Ktx2Texture::decode(const KtxImageIndex& index) const {
    const LittleEndian in(bytes_);
    const std::size_t entry = kLevelIndexStart + index.level * kLevelEntryBytes;
    const std::string_view level =
        Section(bytes_, U64(in, entry), U64(in, entry + 8), "a mip level");
    if (const auto* basisLz = std::get_if<BasisLzImages>(&content_))
        return basisLz->decode(index, level);

    const KtxLayout& layout = std::get<KtxLayout>(content_);
    const KtxShape& texture = shape();
    const int width = int(texture.levelWidth(index.level));
    const int height = int(texture.levelHeight(index.level));
    const std::uint64_t imageBytes = ImageBytes(layout, width, height, 1);
    const std::uint64_t levelBytes = BytesOfImages(texture.levelImages(index.level), imageBytes);
    const std::uint64_t start = ((std::uint64_t{index.layer} * texture.faces + index.face) *
                                     texture.levelDepth(index.level) +
                                 index.slice) *
                                imageBytes;
    if (scheme_ == kNone) {
        if (levelBytes > level.size()) ThrowDamaged("a mip level smaller than its images");
        return DecodeKtxImage(layout, reinterpret_cast<const std::uint8_t*>(level.data() + start),
                              width, height, 1);
    }
    if (U64(in, entry + 16) < levelBytes) ThrowDamaged("a mip level smaller than its images");
    const LargeBuffer inflated = InflateLevelStart(
        level, start + imageBytes,
        scheme_ == kZstandard ? Supercompression::kZstandard : Supercompression::kZlib);
    return DecodeKtxImage(layout, reinterpret_cast<const std::uint8_t*>(inflated.data() + start),
                          width, height, 1);
}

StoredContent ContentOf(std::string_view bytes, const KtxShape& shape, std::uint32_t scheme,
                        const KtxMetadata& metadata) {
    const LittleEndian in(bytes);
    const std::uint32_t vkFormat = in.u32(12);
    if (vkFormat != 0) {
        if (scheme == kBasisLz) ThrowDamaged("BasisLZ over a Vulkan format");
        const KtxLayout stored = FromVulkanFormat(vkFormat);
        return {Swizzled(stored, metadata.value("KTXswizzle").value_or("")),
                WithSrgb(KtxLayoutName(stored), IsSrgbVulkanFormat(vkFormat))};
    }
    const Descriptor descriptor =
        ReadDescriptor(Section(bytes, in.u32(48), in.u32(52), "the data format descriptor"));
    switch (descriptor.colourModel) {
        case kModelUastc: {
            if (scheme == kBasisLz) ThrowDamaged("BasisLZ over UASTC");
            const UastcLayout layout{UastcChannelsOf(descriptor)};
            return {layout, WithSrgb(KtxLayoutName(layout), descriptor.srgb)};
        }
        case kModelEtc1s:
            if (scheme != kBasisLz) ThrowDamaged("ETC1S without BasisLZ");
            shape.check();
            return {BasisLzImages(Section(bytes, U64(in, 64), U64(in, 72),
                                          "the supercompression global data"),
                                  shape, Etc1sChannelsOf(descriptor)),
                    WithSrgb("Basis ETC1S", descriptor.srgb)};
        case kModelUastcHdr:
            throw DecodeError("a KTX texture format Mosaivo does not read (UASTC HDR)");
        default:
            throw DecodeError("a KTX texture format Mosaivo does not read (colour model " +
                              std::to_string(descriptor.colourModel) + ")");
    }
}

}  // namespace

std::unique_ptr<KtxTexture> OpenKtx2(std::string_view bytes) {
    const LittleEndian in(bytes);
    KtxShape shape;
    shape.width = in.u32(20);
    shape.height = std::max<std::uint32_t>(1, in.u32(24));
    shape.depth = std::max<std::uint32_t>(1, in.u32(28));
    shape.layers = std::max<std::uint32_t>(1, in.u32(32));
    shape.faces = in.u32(36);
    shape.levels = std::max<std::uint32_t>(1, in.u32(40));
    const std::uint32_t scheme = in.u32(44);
    if (scheme > kZlib) UnreadScheme(scheme);
    // The level index must be there before any level is read.
    Section(bytes, kLevelIndexStart, std::uint64_t{shape.levels} * kLevelEntryBytes,
            "the level index");
    const KtxMetadata metadata(Section(bytes, in.u32(56), in.u32(60), "metadata"), false);
    return std::make_unique<Ktx2Texture>(bytes, shape, metadata.orientation(), Scheme(scheme),
                                         ContentOf(bytes, shape, scheme, metadata));
}

}  // namespace platform::picture
