// The texel under the pointer in the file's own values: bytes for 8-bit
// pictures, 16-bit values for 16-bit ones, floats for pictures of linear light, alpha where the
// picture has it, the colour under alpha 0 as stored.
#include <gtest/gtest.h>

#include <QImage>
#include <QRgba64>
#include <algorithm>
#include <array>
#include <string>

#include "viewer/texel_readout.h"

namespace viewer {
namespace {

using platform::picture::DecodedTexture;

// A 3 × 2 image of `format` whose texel (2, 1) is `texel`, every other one
// zero; 8-bit and 16-bit formats take the values as integers.
QImage WithTexel(QImage::Format format, std::array<float, 4> texel) {
    QImage image(3, 2, format);
    image.fill(0);
    if (image.depth() == 32) {
        reinterpret_cast<QRgb*>(image.scanLine(1))[2] =
            qRgba(int(texel[0]), int(texel[1]), int(texel[2]), int(texel[3]));
    } else if (image.depth() == 64) {
        reinterpret_cast<QRgba64*>(image.scanLine(1))[2] =
            qRgba64(quint16(texel[0]), quint16(texel[1]), quint16(texel[2]), quint16(texel[3]));
    } else {
        auto* stored = reinterpret_cast<float*>(image.scanLine(1)) + 4 * 2;
        std::copy(texel.begin(), texel.end(), stored);
    }
    return image;
}

TEST(TexelReadout, SaysTheStoredValues) {
    const struct {
        const char* name;
        QImage image;
        const char* text;
    } cases[] = {
        {"Opaque8Bit", WithTexel(QImage::Format_RGB32, {255, 128, 0, 255}),
         "x 2 y 1 · R 255 G 128 B 0"},
        {"ColourUnderAlphaZero", WithTexel(QImage::Format_ARGB32, {40, 128, 254, 0}),
         "x 2 y 1 · R 40 G 128 B 254 A 0"},
        {"SixteenBitWithAlpha", WithTexel(QImage::Format_RGBA64, {65535, 32768, 0, 65535}),
         "x 2 y 1 · R 65535 G 32768 B 0 A 65535"},
        {"SixteenBitOpaque", WithTexel(QImage::Format_RGBX64, {1, 257, 65534, 65535}),
         "x 2 y 1 · R 1 G 257 B 65534"},
        {"FloatWithAlpha", WithTexel(QImage::Format_RGBA32FPx4, {0.25f, 1.5f, 3.0f, 0.5f}),
         "x 2 y 1 · R 0.250 G 1.500 B 3.000 A 0.500"},
        {"FloatWithoutAlpha", WithTexel(QImage::Format_RGBX32FPx4, {-0.125f, 0, 65504, 1}),
         "x 2 y 1 · R -0.125 G 0.000 B 65504.000"},
    };
    for (const auto& c : cases) {
        DecodedTexture texture;
        // The texel is read from the level asked for, not the top one.
        texture.images = {QImage(6, 4, c.image.format()), c.image};
        texture.images[0].fill(Qt::white);
        texture.levels = 2;
        EXPECT_EQ(TexelText(ReadTexel(texture, 1, 0, {2, 1})), QString::fromUtf8(c.text)) << c.name;
    }
}

}  // namespace
}  // namespace viewer
