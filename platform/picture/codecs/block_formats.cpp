#include "platform/picture/codecs/block_formats.h"

#include <algorithm>

#include "platform/picture/codecs/bptc_blocks.h"

namespace platform::picture {
namespace {

std::uint16_t Le16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint64_t Le48(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 5; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

int Expand5(int value) { return value << 3 | value >> 2; }
int Expand6(int value) { return value << 2 | value >> 4; }

QRgb From565(std::uint16_t colour) {
    return qRgb(Expand5(colour >> 11), Expand6(colour >> 5 & 0x3f), Expand5(colour & 0x1f));
}

QRgb Mix(QRgb a, QRgb b, int weightA, int weightB, int divisor) {
    const auto mix = [&](int x, int y) { return (weightA * x + weightB * y) / divisor; };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

// The colour half of BC1–BC3. BC1 alone has the three-colour mode with a
// transparent fourth entry, chosen by the order of the two endpoints.
Texels ColourBlock(const std::uint8_t* block, bool allowThreeColours) {
    const std::uint16_t c0 = Le16(block), c1 = Le16(block + 2);
    const QRgb e0 = From565(c0), e1 = From565(c1);
    std::array<QRgb, 4> palette{e0, e1, 0, 0};
    if (c0 > c1 || !allowThreeColours) {
        palette[2] = Mix(e0, e1, 2, 1, 3);
        palette[3] = Mix(e0, e1, 1, 2, 3);
    } else {
        palette[2] = Mix(e0, e1, 1, 1, 2);
        palette[3] = qRgba(0, 0, 0, 0);
    }
    const std::uint32_t indices =
        block[4] | block[5] << 8 | block[6] << 16 | std::uint32_t(block[7]) << 24;
    Texels texels{};
    for (int i = 0; i < 16; ++i) texels[std::size_t(i)] = palette[indices >> (2 * i) & 3];
    return texels;
}

// One interpolated channel (BC3 alpha, BC4, BC5): two 8-bit endpoints and
// sixteen 3-bit indices. Signed endpoints are -127..127 (-128 counts as -127)
// and come out as 0..255 with 0 at 127.5.
std::array<int, 16> ChannelBlock(const std::uint8_t* block, bool isSigned) {
    int e0 = block[0], e1 = block[1];
    if (isSigned) {
        e0 = std::max(-127, int(static_cast<std::int8_t>(block[0])));
        e1 = std::max(-127, int(static_cast<std::int8_t>(block[1])));
    }
    const int low = isSigned ? -127 : 0, high = isSigned ? 127 : 255;
    std::array<int, 8> palette{e0, e1};
    if (e0 > e1) {
        for (int k = 1; k < 7; ++k) palette[std::size_t(k + 1)] = ((7 - k) * e0 + k * e1) / 7;
    } else {
        for (int k = 1; k < 5; ++k) palette[std::size_t(k + 1)] = ((5 - k) * e0 + k * e1) / 5;
        palette[6] = low;
        palette[7] = high;
    }
    const std::uint64_t indices = Le48(block + 2);
    std::array<int, 16> values{};
    for (int i = 0; i < 16; ++i) {
        const int value = palette[indices >> (3 * i) & 7];
        values[std::size_t(i)] = isSigned ? ((value + 127) * 255 + 127) / 254 : value;
    }
    return values;
}

QRgb WithAlpha(QRgb colour, int alpha) {
    return qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha);
}

}  // namespace

std::size_t BlockBytes(BlockFormat format) {
    switch (format) {
        case BlockFormat::kBc1:
        case BlockFormat::kBc4:
        case BlockFormat::kBc4Signed:
            return 8;
        default:
            return 16;
    }
}

bool HasAlpha(BlockFormat format) {
    return format == BlockFormat::kBc1 || format == BlockFormat::kBc2 ||
           format == BlockFormat::kBc3 || format == BlockFormat::kBc7;
}

bool HoldsLinearLight(BlockFormat format) {
    return format == BlockFormat::kBc6h || format == BlockFormat::kBc6hSigned;
}

Texels DecodeBlock(BlockFormat format, const std::uint8_t* block) {
    Texels texels{};
    switch (format) {
        case BlockFormat::kBc1:
            return ColourBlock(block, true);
        case BlockFormat::kBc2:
            texels = ColourBlock(block + 8, false);
            for (int i = 0; i < 16; ++i) {
                const int alpha = block[i / 2] >> (4 * (i % 2)) & 0xf;
                texels[std::size_t(i)] = WithAlpha(texels[std::size_t(i)], alpha * 17);
            }
            return texels;
        case BlockFormat::kBc3: {
            texels = ColourBlock(block + 8, false);
            const std::array<int, 16> alpha = ChannelBlock(block, false);
            for (std::size_t i = 0; i < 16; ++i) texels[i] = WithAlpha(texels[i], alpha[i]);
            return texels;
        }
        case BlockFormat::kBc4:
        case BlockFormat::kBc4Signed: {
            const std::array<int, 16> grey = ChannelBlock(block, format == BlockFormat::kBc4Signed);
            for (std::size_t i = 0; i < 16; ++i) texels[i] = qRgb(grey[i], grey[i], grey[i]);
            return texels;
        }
        case BlockFormat::kBc5:
        case BlockFormat::kBc5Signed: {
            const bool isSigned = format == BlockFormat::kBc5Signed;
            const std::array<int, 16> red = ChannelBlock(block, isSigned);
            const std::array<int, 16> green = ChannelBlock(block + 8, isSigned);
            for (std::size_t i = 0; i < 16; ++i) texels[i] = qRgb(red[i], green[i], 0);
            return texels;
        }
        case BlockFormat::kBc7:
            return DecodeBc7Block(block);
        case BlockFormat::kBc6h:
        case BlockFormat::kBc6hSigned:
            break;  // floats, not 8-bit texels: see HoldsLinearLight
    }
    return texels;
}

}  // namespace platform::picture
