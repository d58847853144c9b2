// Files of 16-bit channels keep their 16-bit values through the real helper,
// for the texel readout, and are shown exactly as they were when decoding
// reduced them to bytes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QRgba64>
#include <string>
#include <vector>

#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/shared/view_transform.h"
#include "platform/picture/shared/wide_pixels.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace picturetest;

// 256 × 256 texels: every 16-bit value once in each channel, the channels
// apart, alpha 0 over a colour somewhere.
constexpr int kSide = 256;

QRgba64 RampTexel(int x, int y) {
    const int i = y * kSide + x;
    return qRgba64(quint16(i), quint16(65535 - i), quint16(i * 40503), quint16(i * 9973 + 12345));
}

// An image of `format` (RGBA64, RGBX64) holding the ramp; grey repeats its red.
QImage Ramp(QImage::Format format, bool grey = false) {
    QImage image(kSide, kSide, format);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            QRgba64 texel = RampTexel(x, y);
            if (grey) texel = qRgba64(texel.red(), texel.red(), texel.red(), texel.alpha());
            if (!image.hasAlphaChannel()) texel.setAlpha(65535);
            reinterpret_cast<QRgba64*>(image.scanLine(y))[x] = texel;
        }
    return image;
}

// The texels of `image` as a DDS stores the first `channels` of them.
std::string DdsTexels(const QImage& image, int channels) {
    Bytes bytes;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgba64 texel = reinterpret_cast<const QRgba64*>(image.constScanLine(y))[x];
            const quint16 values[] = {texel.red(), texel.green(), texel.blue(), texel.alpha()};
            for (int c = 0; c < channels; ++c) bytes.u16(values[c]);
        }
    return bytes.str();
}

// The 8-bit picture the texture codecs decoded 16-bit normalized texels to.
QImage TextureBytes(const QImage& stored) {
    QImage bytes(stored.size(),
                 stored.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const auto byte = [](quint16 value) { return platform::picture::UnitToByte(value / 65535.0f); };
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QRgba64 texel = reinterpret_cast<const QRgba64*>(stored.constScanLine(y))[x];
            bytes.setPixel(x, y,
                           qRgba(byte(texel.red()), byte(texel.green()), byte(texel.blue()),
                                 stored.hasAlphaChannel() ? byte(texel.alpha()) : 255));
        }
    return bytes;
}

// The 8-bit picture Qt's readers' images were converted to.
QImage QtBytes(const std::string& file) {
    const QImage read = QImage::fromData(QByteArray::fromStdString(file));
    return read.convertToFormat(read.hasAlphaChannel() ? QImage::Format_ARGB32
                                                       : QImage::Format_RGB32);
}

struct SixteenBitCase {
    const char* name;
    std::string file;
    QImage stored;  // the values kept, RGBA64 or RGBX64
    QImage shown;   // the 8-bit picture decoding gave before
};

void PrintTo(const SixteenBitCase& testCase, std::ostream* out) { *out << testCase.name; }

std::vector<SixteenBitCase> Cases() {
    const QImage rgba = Ramp(QImage::Format_RGBA64);
    const QImage grey = Ramp(QImage::Format_RGBX64, true);
    const QImage opaque = Ramp(QImage::Format_RGBX64);
    const std::string rgbaPng = Encode(rgba, "png");
    QImage grey16(kSide, kSide, QImage::Format_Grayscale16);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            reinterpret_cast<quint16*>(grey16.scanLine(y))[x] = RampTexel(x, y).red();
    const std::string greyPng = Encode(grey16, "png");
    const std::string opaqueTiff = Encode(opaque, "tiff");
    return {
        {"DdsRgba16", DdsDx10(kSide, kSide, 11, 1, DdsTexels(rgba, 4)), rgba, TextureBytes(rgba)},
        {"DdsR16", DdsDx10(kSide, kSide, 56, 1, DdsTexels(grey, 1)), grey, TextureBytes(grey)},
        {"PngRgbaWithAlpha", rgbaPng, rgba, QtBytes(rgbaPng)},
        {"PngGrey", greyPng, grey, QtBytes(greyPng)},
        {"TiffRgb", opaqueTiff, opaque, QtBytes(opaqueTiff)},
    };
}

class SixteenBitFiles : public testing::TestWithParam<SixteenBitCase> {};

TEST_P(SixteenBitFiles, KeepTheirValuesAndShowAsBefore) {
    const SixteenBitCase& testCase = GetParam();
    testsupport::TempFolder folder;
    const platform::picture::DecodedTexture texture =
        platform::picture::LoadTexture(folder.write("picture", testCase.file));
    ASSERT_FALSE(texture.isNull());
    const QImage& image = texture.image(0, 0);
    ASSERT_EQ(image.format(), testCase.stored.format());
    EXPECT_TRUE(image == testCase.stored);
    EXPECT_TRUE(platform::picture::ShownPixels(image, 0) == testCase.shown);
    // The helper's allowance was fitted to 8 bytes a pixel before decoding.
    const platform::picture::DeclaredPicture declared =
        platform::picture::DeclarePicture(testCase.file, "").value();
    EXPECT_EQ(declared.pixelBytes, platform::picture::TravellingPixelBytes(image.format()));
    EXPECT_EQ(declared.pixels, std::uint64_t{kSide} * kSide);
}

INSTANTIATE_TEST_SUITE_P(Helper, SixteenBitFiles, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
