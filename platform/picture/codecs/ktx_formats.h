#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/picture/codecs/block_formats.h"
#include "platform/picture/codecs/texel_images.h"

// The texel layouts of KTX textures, named by the Vulkan format numbers of
// KTX2 files and by the OpenGL ones of KTX 1 files, and their decoding.
namespace platform::picture {

// BC1–BC7 blocks; `opaque` for the formats that store colour only.
struct BlockLayout {
    BlockFormat format;
    bool opaque = false;
};

// UASTC blocks; the channels say what the encoder was given, and so what
// the picture shows: RRR grey, RRRG (green carried in alpha) and RG as red
// and green.
enum class UastcChannels { kRgb, kRgba, kRrr, kRrrg, kRg };
struct UastcLayout {
    UastcChannels channels;
};

using KtxLayout = std::variant<MaskedLayout, WideLayout, BlockLayout, UastcLayout>;

int PicturePixelBytes(const BlockLayout& layout);
int PicturePixelBytes(const UastcLayout& layout);

// How a layout stores its texels, for the status bar, as DDS names them:
// "BC7", "RGBA 8-bit", "RGBA half float", "Basis UASTC".
std::string KtxLayoutName(const KtxLayout& layout);

// The layout of a Vulkan format (KTX2), or DecodeError naming the format.
KtxLayout FromVulkanFormat(std::uint32_t vkFormat);
// Whether the colour of a Vulkan format is sRGB-encoded.
bool IsSrgbVulkanFormat(std::uint32_t vkFormat);

// The layout of an OpenGL type, format and internal format (KTX 1): the
// type and format for uncompressed texels, the internal format for blocks.
// DecodeError naming the format when Mosaivo does not read it.
KtxLayout FromOpenGlFormat(std::uint32_t glType, std::uint32_t glFormat,
                           std::uint32_t glInternalFormat);
// Whether the colour of an OpenGL internal format is sRGB-encoded.
bool IsSrgbOpenGlFormat(std::uint32_t glInternalFormat);

// The layout with its channels mapped as KTXswizzle metadata says ("rrr1":
// grey from red, opaque): each of four letters takes red, green, blue or
// alpha from the stored r, g, b or a, none (0) or full (1). Block layouts,
// and swizzles that are not four such letters, leave it as it is.
KtxLayout Swizzled(const KtxLayout& layout, std::string_view swizzle);

// The bytes between a row of texels (or of blocks) and the next: uncompressed
// rows are padded to `rowAlignment`.
std::size_t RowBytes(const KtxLayout& layout, int width, std::size_t rowAlignment);
// The bytes of one width × height image.
std::size_t ImageBytes(const KtxLayout& layout, int width, int height, std::size_t rowAlignment);

// One image from ImageBytes(...) bytes at `data`.
QImage DecodeKtxImage(const KtxLayout& layout, const std::uint8_t* data, int width, int height,
                      std::size_t rowAlignment);

}  // namespace platform::picture
