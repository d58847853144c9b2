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

QImage Filled(QImage::Format format, QRgb colour) {
    QImage image(2, 2, format);
    image.fill(colour);
    return image;
}

std::string Ktx2Of(std::uint32_t vkFormat, std::string level, std::string descriptor = {}) {
    Ktx2File file;
    file.vkFormat = vkFormat;
    file.levels = {std::move(level)};
    file.descriptor = std::move(descriptor);
    return Ktx2(file);
}

std::string Ktx1Of(std::uint32_t glType, std::uint32_t glFormat, std::uint32_t glInternalFormat,
                   std::string level) {
    Ktx1File file;
    file.glType = glType;
    file.glTypeSize = glType == 0x140B ? 2 : 1;
    file.glFormat = glFormat;
    file.glInternalFormat = glInternalFormat;
    file.levels = {{std::move(level)}};
    return Ktx1(file);
}

std::string Grey16Psd() {
    PsdDocument document;
    document.width = document.height = 1;
    document.depth = 16;
    document.mode = 1;
    document.channels = {{0x8000}};
    return Psd(document);
}

std::vector<FormatCase> Cases() {
    const std::string block(16, '\0');
    const std::vector<QRgb> pixels(4, qRgba(1, 2, 3, 4));
    std::string linearUastc = KtxDescriptor(166, {3});
    linearUastc[14] = 1;  // the transfer function: linear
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
        {"Png", Encode(Filled(QImage::Format_ARGB32, qRgba(10, 20, 30, 40)), "png"), "png",
         "PNG, RGBA 8-bit"},
        {"Png16", Encode(Filled(QImage::Format_RGBX64, qRgb(1, 2, 3)), "png"), "png",
         "PNG, RGB 16-bit"},
        {"PngGrey", Encode(Filled(QImage::Format_Grayscale8, qRgb(9, 9, 9)), "png"), "png",
         "PNG, L 8-bit"},
        {"Tiff16", Encode(Filled(QImage::Format_RGBA64, qRgba(1, 2, 3, 4)), "tiff"), "tif",
         "TIFF, RGBA 16-bit"},
        {"Psd", SolidRgbPsd(2, 2, qRgb(1, 2, 3)), "psd", "PSD, RGB 8-bit"},
        {"PsdGrey16", Grey16Psd(), "psd", "PSD, L 16-bit"},
        {"ExrHalf", TranslucentExr(0.5f, 0.5f), "exr", "OpenEXR, RGBA half float"},
        {"ExrFloat", BlackExr({"R", "G", "B"}, ExrType::kFloat), "exr", "OpenEXR, RGB float"},
        {"ExrInteger", BlackExr({"Y"}, ExrType::kUint), "exr", "OpenEXR, L 32-bit integer"},
        {"Radiance", Radiance("-Y 1 +X 1", FlatScanline({{1, 2, 3, 128}})), "hdr",
         "Radiance, RGBE"},
        {"RadianceXyz",
         [] {
             std::string file = Radiance("-Y 1 +X 1", FlatScanline({{1, 2, 3, 128}}));
             return file.replace(file.find("rgbe"), 4, "xyze");
         }(),
         "hdr", "Radiance, XYZE"},
        {"Ktx2Bc7Srgb", Ktx2Of(146, block), "ktx2", "BC7 sRGB"},
        {"Ktx2Rgba8Srgb", Ktx2Of(43, std::string(4, '\0')), "ktx2", "RGBA 8-bit sRGB"},
        {"Ktx2R8", Ktx2Of(9, std::string(1, '\0')), "ktx2", "L 8-bit"},
        {"Ktx2Half", Ktx2Of(97, std::string(8, '\0')), "ktx2", "RGBA half float"},
        {"Ktx2Bc6h", Ktx2Of(144, block), "ktx2", "BC6H signed"},
        {"Ktx2EncoderEtc1s", DataFile("basisu_etc1s.ktx2"), "ktx2", "Basis ETC1S sRGB"},
        {"Ktx2EncoderUastcZstd", DataFile("basisu_uastc_zstd.ktx2"), "ktx2",
         "Basis UASTC sRGB, zstd"},
        {"Ktx2UastcLinear", Ktx2Of(0, block, linearUastc), "ktx2", "Basis UASTC"},
        {"Ktx1EncoderBc7", DataFile("basisu_bc7.ktx"), "ktx", "BC7"},
        {"Ktx1HalfFloat", Ktx1Of(0x140B, 0x1908, 0x881A, std::string(8, '\0')), "ktx",
         "RGBA half float"},
        {"Ktx1LuminanceAlpha", Ktx1Of(0x1401, 0x190A, 0x8C45, std::string(4, '\0')), "ktx",
         "LA 8-bit sRGB"},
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
