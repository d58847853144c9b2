#include "platform/picture/codecs/texel_images.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/core/worker_pool.h"
#include "platform/picture/codecs/bptc_blocks.h"
#include "platform/picture/codecs/half_float.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"

namespace platform::picture {
namespace {

// Scales a masked channel of any width to 0..255; an empty mask gives
// `absent`. Channels of up to 16 bits look their value up.
class Channel {
  public:
    Channel(std::uint32_t mask, int absent)
        : mask_(mask),
          shift_(mask ? std::countr_zero(mask) : 0),
          max_(mask ? mask >> shift_ : 0),
          absent_(absent) {
        if (max_ == 0 || max_ > 0xFFFF) return;
        scaled_.resize(std::size_t(max_) + 1);
        for (std::uint64_t value = 0; value <= max_; ++value)
            scaled_[std::size_t(value)] = std::uint8_t(scale(value));
    }
    int operator()(std::uint32_t pixel) const {
        if (max_ == 0) return absent_;
        const std::uint32_t value = (pixel & mask_) >> shift_;
        return scaled_.empty() ? scale(value) : scaled_[value];
    }

  private:
    int scale(std::uint64_t value) const { return int((value * 255 + max_ / 2) / max_); }

    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
    int absent_;
    std::vector<std::uint8_t> scaled_;
};

// A stored half or single float.
float FloatValue(const std::uint8_t* at, WideType type) {
    if (type == WideType::kHalf) return HalfToFloat(std::uint16_t(at[0] | at[1] << 8));
    return std::bit_cast<float>(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24);
}

QImage NewImage(int width, int height, QImage::Format format) {
    QImage image = NewLargeImage(width, height, format);
    if (image.isNull()) throw DecodeError(kOutOfMemoryReason);
    return image;
}

// A picture from rows of `rowBytes` bytes, each pixel of `pixelBytes` bytes
// turned by pixelOf into its colour, alpha straight.
template <typename PixelOf>
QImage DecodeRows(const std::uint8_t* data, std::size_t rowBytes, std::size_t pixelBytes, int width,
                  int height, bool alpha, PixelOf pixelOf) {
    QImage image = NewTextureImage(width, height, alpha);
    uchar* const pixels = image.bits();
    const std::size_t stride = std::size_t(image.bytesPerLine());
    InRowBands(height, std::int64_t{width} * height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const std::uint8_t* in = data + std::size_t(y) * rowBytes;
            auto* out = reinterpret_cast<QRgb*>(pixels + std::size_t(y) * stride);
            for (int x = 0; x < width; ++x, in += pixelBytes) out[x] = pixelOf(in);
        }
    });
    return image;
}

}  // namespace

WideLayout PlainWideLayout(WideType type, int channels) {
    constexpr int kNone = WideLayout::kNone;
    switch (channels) {
        case 1:
            return {type, 1, {0, 0, 0, kNone}};
        case 2:
            return {type, 2, {0, 1, kNone, kNone}};
        case 3:
            return {type, 3, {0, 1, 2, kNone}};
        default:
            return {type, 4, {0, 1, 2, 3}};
    }
}

std::size_t PixelBytes(const MaskedLayout& layout) { return std::size_t(layout.bitCount) / 8; }

std::size_t PixelBytes(const WideLayout& layout) {
    return (layout.type == WideType::kFloat ? 4 : 2) * std::size_t(layout.channels);
}

void InRowBands(int rows, std::int64_t texels, const std::function<void(int, int)>& work) {
    // Below 256 × 256 texels the pool costs more than it saves.
    constexpr std::int64_t kTexelsForThePool = 256 * 256;
    const int bands =
        texels < kTexelsForThePool ? 1 : std::min(rows, 4 * WorkerPool::Shared().threads());
    if (bands <= 1) return work(0, rows);
    WorkerPool::Shared().run(
        bands, [&](int band) { work(band * rows / bands, (band + 1) * rows / bands); });
}

int PicturePixelBytes(const MaskedLayout&) { return 4; }

int PicturePixelBytes(const WideLayout& layout) {
    return layout.type == WideType::kUnorm16 ? 8 : 16;
}

int PicturePixelBytes(BlockFormat format) { return HoldsLinearLight(format) ? 16 : 4; }

QImage NewTextureImage(int width, int height, bool alpha) {
    return NewImage(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage NewSixteenBitImage(int width, int height, bool alpha) {
    return NewImage(width, height, alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
}

QImage NewLinearLightImage(int width, int height, bool alpha) {
    return NewImage(width, height, alpha ? QImage::Format_RGBA32FPx4 : QImage::Format_RGBX32FPx4);
}

QImage DecodeMaskedPixels(const std::uint8_t* data, std::size_t rowBytes, int width, int height,
                          const MaskedLayout& layout) {
    const std::size_t pixelBytes = PixelBytes(layout);
    const Channel red(layout.red, 0), green(layout.green, 0), blue(layout.blue, 0),
        alpha(layout.alpha, 255);
    const bool alphaOnly = layout.alpha && !(layout.red | layout.green | layout.blue);
    return DecodeRows(data, rowBytes, pixelBytes, width, height, layout.alpha != 0,
                      [&](const std::uint8_t* in) {
                          std::uint32_t pixel = 0;
                          for (std::size_t b = 0; b < pixelBytes; ++b)
                              pixel |= std::uint32_t(in[b]) << (8 * b);
                          const int r = red(pixel), a = alpha(pixel);
                          if (alphaOnly) return qRgba(255, 255, 255, a);
                          const int g = layout.luminance ? r : green(pixel);
                          const int b = layout.luminance ? r : blue(pixel);
                          return qRgba(r, g, b, a);
                      });
}

QImage DecodeWidePixels(const std::uint8_t* data, std::size_t rowBytes, int width, int height,
                        const WideLayout& layout) {
    const std::size_t pixelBytes = PixelBytes(layout);
    const std::size_t channelBytes = pixelBytes / std::size_t(layout.channels);
    const bool alpha = layout.sources[3] != WideLayout::kNone;
    // Each channel in the picture's order from its stored one; `absent` for
    // those the layout leaves out, `opaque` for a missing alpha.
    const auto channelsOf = [&](const std::uint8_t* in, auto absent, auto opaque, auto valueAt) {
        std::array<decltype(absent), 4> channels{absent, absent, absent, opaque};
        for (std::size_t c = 0; c < 4; ++c)
            if (layout.sources[c] != WideLayout::kNone)
                channels[c] = valueAt(in + std::size_t(layout.sources[c]) * channelBytes);
        return channels;
    };
    const bool normalized = layout.type == WideType::kUnorm16;
    // Normalized values keep their 16 bits; floats hold linear light, kept
    // as they are.
    QImage image = normalized ? NewSixteenBitImage(width, height, alpha)
                              : NewLinearLightImage(width, height, alpha);
    uchar* const pixels = image.bits();
    const std::size_t stride = std::size_t(image.bytesPerLine());
    InRowBands(height, std::int64_t{width} * height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const std::uint8_t* in = data + std::size_t(y) * rowBytes;
            uchar* const out = pixels + std::size_t(y) * stride;
            for (int x = 0; x < width; ++x, in += pixelBytes) {
                if (normalized)
                    reinterpret_cast<std::array<std::uint16_t, 4>*>(out)[x] = channelsOf(
                        in, std::uint16_t{0}, std::uint16_t{0xFFFF},
                        [](const std::uint8_t* at) { return std::uint16_t(at[0] | at[1] << 8); });
                else
                    reinterpret_cast<std::array<float, 4>*>(out)[x] = channelsOf(
                        in, 0.0f, 1.0f,
                        [&](const std::uint8_t* at) { return FloatValue(at, layout.type); });
            }
        }
    });
    return image;
}

QImage DecodeBlockPixels(const std::uint8_t* data, int width, int height, BlockFormat format,
                         bool opaque) {
    const std::size_t blockBytes = BlockBytes(format);
    const std::size_t rowBytes = std::size_t((width + 3) / 4) * blockBytes;
    const auto blockAt = [&](int bx, int by) {
        return data + std::size_t(by) * rowBytes + std::size_t(bx) * blockBytes;
    };
    if (HoldsLinearLight(format))
        return AssembleBlocks(width, height, false, [&](int bx, int by) {
            return DecodeBc6hBlock(blockAt(bx, by), format == BlockFormat::kBc6hSigned);
        });
    return AssembleBlocks(width, height, HasAlpha(format) && !opaque,
                          [&](int bx, int by) { return DecodeBlock(format, blockAt(bx, by)); });
}

std::size_t BlockImageBytes(int width, int height, BlockFormat format) {
    return std::size_t((width + 3) / 4) * std::size_t((height + 3) / 4) * BlockBytes(format);
}

}  // namespace platform::picture
