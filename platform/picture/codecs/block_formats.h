#pragma once

#include <QRgb>
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::picture {

// The block-compressed texture formats: each 4 × 4 texels in 8 or 16 bytes.
enum class BlockFormat {
    kBc1,  // DXT1: colour, optional 1-bit alpha
    kBc2,  // DXT2/3: colour and explicit 4-bit alpha
    kBc3,  // DXT4/5: colour and interpolated alpha
    kBc4,  // ATI1: one channel, shown grey
    kBc4Signed,
    kBc5,  // ATI2: two channels (normal maps), shown as red and green
    kBc5Signed,
    kBc6h,  // half-float colour: linear light, kept as floats
    kBc6hSigned,
    kBc7,
};

// A decoded block, row by row, alpha not premultiplied.
using Texels = std::array<QRgb, 16>;
// A decoded block of linear light: each texel red, green, blue and alpha, as
// Format_RGBX32FPx4 and Format_RGBA32FPx4 store them.
using LinearTexel = std::array<float, 4>;
using LinearTexels = std::array<LinearTexel, 16>;

std::size_t BlockBytes(BlockFormat format);
bool HasAlpha(BlockFormat format);
// BC6H: its texels are floats of linear light, decoded by DecodeBc6hBlock.
bool HoldsLinearLight(BlockFormat format);
// A block of any format but BC6H.
Texels DecodeBlock(BlockFormat format, const std::uint8_t* block);

}  // namespace platform::picture
