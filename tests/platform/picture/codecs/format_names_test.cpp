// How each decoder names the way a file stores its texels, as the status bar
// shows it.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "platform/picture/codecs/decode_picture.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"

namespace {

using namespace picturetest;

struct FormatCase {
    const char* name;
    std::string file;
    const char* suffix;
    std::string expected;
};

void PrintTo(const FormatCase& testCase, std::ostream* out) { *out << testCase.name; }

QImage Transparent() {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 40));
    return image;
}

std::vector<FormatCase> Cases() {
    const std::string block(16, '\0');
    const std::vector<QRgb> pixels(4, qRgba(1, 2, 3, 4));
    return {
        {"Bc1", Dds(4, 4, FourCc("DXT1"), SolidBc1Block(0xF800)), "dds", "BC1"},
        {"Bc5", Dds(4, 4, FourCc("ATI2"), block), "dds", "BC5"},
        {"Dxt5nm", Dds(4, 4, {kDdsFourCc | 0x80000000, "DXT5"}, block), "dds", "DXT5nm"},
        {"Bc7Srgb", DdsDx10(4, 4, 99, 1, block), "dds", "BC7 sRGB"},
        {"HalfFloat", DdsDx10(2, 2, 10, 1, std::string(4 * 8, '\0')), "dds", "RGBA half float"},
        {"MaskedArgb",
         Dds(1, 1, {kDdsRgb | kDdsAlphaPixels, {}, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
             std::string(4, '\0')),
         "dds", "RGBA 8-bit"},
        {"Masked565", Dds(1, 1, {kDdsRgb, {}, 16, 0xF800, 0x7E0, 0x1F}, std::string(2, '\0')),
         "dds", "RGB 5:6:5"},
        {"TgaRle", Tga({.imageType = 10, .depth = 32, .alphaBits = 8}, 2, 2, pixels), "tga",
         "TGA RLE, RGBA 8-bit"},
        {"TgaGrey", Tga({.imageType = 3, .depth = 8}, 2, 2, pixels), "tga", "TGA grey, RGB 8-bit"},
        {"Bmp", SolidBmp(2, 2, qRgb(1, 2, 3)), "bmp", "BMP, RGB 8-bit"},
        {"Png", Encode(Transparent(), "png"), "png", "PNG, RGBA 8-bit"},
    };
}

class FormatNames : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNames, SayHowTheFileStoresItsTexels) {
    const FormatCase& testCase = GetParam();
    EXPECT_EQ(platform::picture::DecodeTextureBytes(testCase.file, testCase.suffix).format,
              testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(Decoders, FormatNames, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
