#pragma once

#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <variant>

#include "platform/picture/codecs/block_formats.h"

// Texture texels turned into pictures: the layouts that DDS and KTX files
// share, each read from rows of `rowBytes` bytes, `height` rows of them, all
// of them inside the data. Pictures are Format_ARGB32, alpha straight and the
// colour under alpha 0 kept, or Format_RGB32 for a layout without alpha, and
// their 16-bit and float twins for wide texels; DecodeError when the memory cannot be
// had.
namespace platform::picture {

// Pixels of 8 to 32 bits, little-endian, whose channels the masks pick out,
// each scaled to 0..255. A missing colour is 0 and a missing alpha opaque;
// `luminance` repeats red in green and blue; alpha alone shows white.
struct MaskedLayout {
    int bitCount;
    std::uint32_t red, green, blue, alpha;
    bool luminance = false;
};

// Pixels of one to four channels of 16-bit unsigned normalized values or of
// half or single floats, little-endian. Normalized values keep their 16 bits,
// in a picture of Format_RGBX64, or Format_RGBA64 with alpha; floats hold
// linear light and are kept as they are, in a picture of Format_RGBX32FPx4,
// or Format_RGBA32FPx4 with alpha.
enum class WideType { kUnorm16, kHalf, kFloat };
struct WideLayout {
    static constexpr int kNone = -1;
    WideType type;
    int channels;  // stored in each pixel
    // The stored channel that gives red, green, blue and alpha, or kNone.
    std::array<int, 4> sources;
};
// One channel shows grey, two as red and green, three as RGB, four as RGBA.
WideLayout PlainWideLayout(WideType type, int channels);

std::size_t PixelBytes(const MaskedLayout& layout);
std::size_t PixelBytes(const WideLayout& layout);

// Bytes a pixel of the pictures decoded from a layout: 16 for linear light
// (floats and BC6H), kept as floats, 8 for 16-bit normalized values, else 4.
int PicturePixelBytes(const MaskedLayout& layout);
int PicturePixelBytes(const WideLayout& layout);
int PicturePixelBytes(BlockFormat format);
template <typename... Layouts>
int PicturePixelBytes(const std::variant<Layouts...>& layout) {
    return std::visit([](const auto& one) { return PicturePixelBytes(one); }, layout);
}

// A picture of 8-bit texels: Format_ARGB32, or Format_RGB32 without alpha.
QImage NewTextureImage(int width, int height, bool alpha);
// A picture of 16-bit texels: Format_RGBA64, or Format_RGBX64 without alpha.
QImage NewSixteenBitImage(int width, int height, bool alpha);
// A picture of linear light: Format_RGBA32FPx4, or Format_RGBX32FPx4.
QImage NewLinearLightImage(int width, int height, bool alpha);

QImage DecodeMaskedPixels(const std::uint8_t* data, std::size_t rowBytes, int width, int height,
                          const MaskedLayout& layout);
QImage DecodeWidePixels(const std::uint8_t* data, std::size_t rowBytes, int width, int height,
                        const WideLayout& layout);

// Runs work(first, end) over the rows [0, rows) of a picture of `texels`
// texels: all at once for a small picture, in bands on the worker pool for
// a large one. `work` must not throw.
void InRowBands(int rows, std::int64_t texels, const std::function<void(int, int)>& work);

inline QRgb Opaque(QRgb texel) { return texel | 0xff000000u; }
inline LinearTexel Opaque(LinearTexel texel) {
    texel[3] = 1;
    return texel;
}

// The picture from its 4 × 4 blocks, a row of blocks after another, top row
// first: texelsOf(blockX, blockY) gives each block's texels, straight alpha,
// Texels for a picture of 8-bit texels, LinearTexels for one of linear light.
// Blocks over the right and bottom edges of a size that is no multiple of 4
// are cut to fit. A large picture is assembled on every core: texelsOf must
// not throw, and must be safe to call from several threads at once.
template <typename TexelsOf>
QImage AssembleBlocks(int width, int height, bool alpha, TexelsOf&& texelsOf) {
    using Texel = typename std::invoke_result_t<TexelsOf&, int, int>::value_type;
    QImage image = std::is_same_v<Texel, LinearTexel> ? NewLinearLightImage(width, height, alpha)
                                                      : NewTextureImage(width, height, alpha);
    const int blocksAcross = (width + 3) / 4, blocksDown = (height + 3) / 4;
    uchar* const pixels = image.bits();
    const std::size_t stride = std::size_t(image.bytesPerLine());
    const auto assemble = [&](int firstRow, int endRow) {
        for (int by = firstRow; by < endRow; ++by)
            for (int bx = 0; bx < blocksAcross; ++bx) {
                const auto texels = texelsOf(bx, by);
                for (int ty = 0; ty < 4 && by * 4 + ty < height; ++ty) {
                    auto* out =
                        reinterpret_cast<Texel*>(pixels + std::size_t(by * 4 + ty) * stride) +
                        bx * 4;
                    for (int tx = 0; tx < 4 && bx * 4 + tx < width; ++tx) {
                        const Texel& texel = texels[std::size_t(ty * 4 + tx)];
                        out[tx] = alpha ? texel : Opaque(texel);
                    }
                }
            }
    };
    InRowBands(blocksDown, std::int64_t{width} * height, assemble);
    return image;
}

// Blocks of a BC format, tightly packed: BC6H to a picture of linear light,
// the others to 8-bit texels. `opaque` ignores the alpha the format could
// carry (BC1 stored as colour only shows its transparent texels black).
QImage DecodeBlockPixels(const std::uint8_t* data, int width, int height, BlockFormat format,
                         bool opaque = false);

// The bytes that hold a width × height picture in `format`.
std::size_t BlockImageBytes(int width, int height, BlockFormat format);

}  // namespace platform::picture
