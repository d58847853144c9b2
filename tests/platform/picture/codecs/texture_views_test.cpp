// What a DDS or KTX texture holds beyond its first image: every mip level,
// cube face and array layer, normal maps with their Z rebuilt, float alpha;
// and the pixels its header declares for all of them.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/shared/wide_pixels.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"

namespace {

using namespace picturetest;
using platform::picture::DecodedTexture;
using platform::picture::LayerKind;

constexpr std::uint32_t kBgra = 0xFF0000, kG = 0xFF00, kB = 0xFF, kA = 0xFF000000;
constexpr std::uint32_t kNormalMapFlag = 0x80000000;

DecodedTexture Decode(const std::string& bytes) {
    return platform::picture::DecodeTextureBytes(bytes, "");
}

std::uint64_t Pixels(const DecodedTexture& texture) {
    std::uint64_t pixels = 0;
    for (const QImage& image : texture.images)
        pixels += std::uint64_t(image.width()) * std::uint64_t(image.height());
    return pixels;
}

// A width × height image of KTX's R8G8B8A8 texels, each made by `texel`.
template <typename Texel>
std::string RgbaImage(int width, int height, Texel texel) {
    Bytes bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = texel(x, y);
            bytes.u8(qRed(pixel)).u8(qGreen(pixel)).u8(qBlue(pixel)).u8(qAlpha(pixel));
        }
    return bytes.str();
}

// A KTX2 texture of R8G8B8A8 of `levels`, each of its layers and faces.
std::string Ktx2Rgba(int width, int height, std::uint32_t layers, std::uint32_t faces,
                     std::vector<std::string> levels) {
    Ktx2File file;
    file.width = std::uint32_t(width);
    file.height = std::uint32_t(height);
    file.layers = layers;
    file.faces = faces;
    file.levels = std::move(levels);
    return Ktx2(file);
}

// A width × height level of 32-bit BGRA texels, each made by `texel`.
template <typename Texel>
std::string Level(int width, int height, Texel texel) {
    Bytes bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bytes.u32(texel(x, y));
    return bytes.str();
}

// The stored value v of a normal's component (0..255 for -1..1) gives z.
int ExpectedZ(int x, int y) {
    const double nx = x / 127.5 - 1, ny = y / 127.5 - 1;
    return int(std::lround((std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny)) + 1) * 127.5));
}

// An interpolated channel block of one value everywhere.
std::string FlatChannelBlock(int value) {
    return std::string(2, char(value)) + std::string(6, '\0');
}

struct ViewCase {
    const char* name;
    std::string file;
    int level, layer;
    QRgb expected;  // straight, at texel (1, 0)
};

void PrintTo(const ViewCase& testCase, std::ostream* out) { *out << testCase.name; }

std::vector<ViewCase> Cases() {
    const DdsPixelFormat argb{kDdsRgb | kDdsAlphaPixels, {}, 32, kBgra, kG, kB, kA};
    // Four levels, each its own pattern, none a downscale of another.
    const std::string levels =
        Level(8, 8, [](int, int) { return 0xFFFF0000u; }) +
        Level(4, 4, [](int x, int) { return x % 2 ? 0x80102030u : 0xFF00FF00u; }) +
        Level(2, 2, [](int, int) { return 0xFF0000FFu; }) +
        Level(1, 1, [](int, int) { return 0u; });
    std::string faces;
    for (std::uint16_t colour : {0xF800, 0x001F, 0x07E0, 0xFFFF, 0x0000, 0xF81F})
        faces += SolidBc1Block(colour);
    const auto flat = [](int side, QRgb colour) {
        return RgbaImage(side, side, [colour](int, int) { return colour; });
    };
    // Three levels, each its own pattern, of a 4 × 4 KTX2.
    const std::string ktxLevels = Ktx2Rgba(
        4, 4, 0, 1,
        {flat(4, qRgb(255, 0, 0)),
         RgbaImage(2, 2, [](int x, int) { return x ? qRgba(9, 8, 7, 0) : qRgb(0, 255, 0); }),
         flat(1, qRgb(0, 0, 255))});
    std::string ktxFaces;
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(1, 2, 3),
                              qRgb(4, 5, 6), qRgb(7, 8, 9)})
        ktxFaces += flat(2, colour);
    const auto half = [](float value) {
        return Bytes().u16(value == 1.0f ? 0x3C00 : value == 0.5f ? 0x3800 : 0).str();
    };
    return {
        {"TopLevel", Dds(8, 8, argb, levels, 4), 0, 0, qRgb(255, 0, 0)},
        {"LevelOneIsItsOwnPattern", Dds(8, 8, argb, levels, 4), 1, 0,
         qRgba(0x10, 0x20, 0x30, 0x80)},
        {"LevelTwo", Dds(8, 8, argb, levels, 4), 2, 0, qRgb(0, 0, 255)},
        {"CubeFaceOne", Dds(4, 4, FourCc("DXT1"), faces, 1, kDdsCubeMap), 0, 1, qRgb(0, 0, 255)},
        {"CubeFaceFive", Dds(4, 4, FourCc("DXT1"), faces, 1, kDdsCubeMap), 0, 5, qRgb(255, 0, 255)},
        {"ArrayLayerTwo",
         DdsDx10(4, 4, 71, 3,
                 SolidBc1Block(0xF800) + SolidBc1Block(0x001F) + SolidBc1Block(0x07E0)),
         0, 2, qRgb(0, 255, 0)},
        {"Bc5RebuildsZ", Dds(4, 4, FourCc("ATI2"), FlatChannelBlock(200) + FlatChannelBlock(100)),
         0, 0, qRgb(200, 100, ExpectedZ(200, 100))},
        {"Bc5FlatNormalFacesUp",
         Dds(4, 4, FourCc("ATI2"), FlatChannelBlock(128) + FlatChannelBlock(128)), 0, 0,
         qRgb(128, 128, ExpectedZ(128, 128))},
        // X in alpha, Y in green (full 6-bit green is 255).
        {"Dxt5nmRebuildsZ",
         Dds(4, 4, {kDdsFourCc | kNormalMapFlag, "DXT5"},
             FlatChannelBlock(180) + SolidBc1Block(0x07E0)),
         0, 0, qRgb(180, 255, ExpectedZ(180, 255))},
        {"FloatRgbaKeepsAlpha",
         DdsDx10(2, 1, 10, 1,
                 half(1) + half(0.5f) + half(0) + half(1) + half(1) + half(0.5f) + half(0) +
                     half(0.5f)),
         0, 0, qRgba(255, 188, 0, 128)},
        {"Ktx2LevelOneIsItsOwnPattern", ktxLevels, 1, 0, qRgba(9, 8, 7, 0)},
        {"Ktx2CubeFaceOne", Ktx2Rgba(2, 2, 0, 6, {ktxFaces}), 0, 1, qRgb(0, 0, 255)},
        {"Ktx2CubeFaceFive", Ktx2Rgba(2, 2, 0, 6, {ktxFaces}), 0, 5, qRgb(7, 8, 9)},
        {"Ktx2ArrayLayerTwo",
         Ktx2Rgba(2, 2, 3, 1,
                  {flat(2, qRgb(255, 0, 0)) + flat(2, qRgb(0, 0, 255)) + flat(2, qRgb(0, 255, 0))}),
         0, 2, qRgb(0, 255, 0)},
    };
}

class TextureViews : public testing::TestWithParam<ViewCase> {};

TEST_P(TextureViews, EachImageHoldsItsOwnTexels) {
    const ViewCase& testCase = GetParam();
    const DecodedTexture texture = Decode(testCase.file);
    ASSERT_LT(testCase.level, texture.levels);
    ASSERT_LT(testCase.layer, texture.layers);
    const QImage& image = texture.image(testCase.level, testCase.layer);
    EXPECT_EQ(QString::number(platform::picture::ShownPixels(image, 0).pixel(1, 0), 16),
              QString::number(testCase.expected, 16));
    // The helper's allowances are fitted to every image and its bytes a
    // pixel, before decoding.
    const platform::picture::DeclaredPicture declared =
        platform::picture::DeclarePicture(testCase.file, "").value();
    EXPECT_EQ(declared.pixels, Pixels(texture));
    EXPECT_EQ(declared.pixelBytes, platform::picture::TravellingPixelBytes(image.format()));
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureViews, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DdsLevels, SizesHalveAndLayersAreTold) {
    std::string data;
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level) data += SolidBc1Block(0xF800);
    const DecodedTexture cube = Decode(Dds(4, 4, FourCc("DXT1"), data, 3, kDdsCubeMap));
    EXPECT_EQ(cube.levels, 3);
    EXPECT_EQ(cube.layers, 6);
    EXPECT_EQ(cube.layerKind, LayerKind::kCubeFace);
    EXPECT_EQ(cube.image(1, 4).size(), QSize(2, 2));
    EXPECT_EQ(cube.image(2, 5).size(), QSize(1, 1));
    EXPECT_FALSE(cube.levelsCut);
}

// Levels the file claims but does not hold leave the first image, as before.
TEST(DdsLevels, MissingLevelsLeaveTheTopLevel) {
    const DecodedTexture texture = Decode(Dds(8, 8, FourCc("DXT1"), std::string(4 * 8, '\0'), 4));
    EXPECT_EQ(texture.levels, 1);
    EXPECT_EQ(texture.layers, 1);
    EXPECT_EQ(texture.images.size(), 1u);
}

// Straight alpha keeps the colour under a transparent texel.
TEST(DdsLevels, ColourUnderAlphaZeroIsKept) {
    const DdsPixelFormat argb{kDdsRgb | kDdsAlphaPixels, {}, 32, kBgra, kG, kB, kA};
    const QImage image = Decode(Dds(1, 1, argb, Bytes().u32(0x00C08040).str())).image(0, 0);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0xC0, 0x80, 0x40, 0));
}

TEST(KtxLevels, LayersOfCubeFacesAreTold) {
    std::string faces;
    for (int face = 0; face < 12; ++face)
        faces += RgbaImage(1, 1, [face](int, int) { return qRgb(face * 20, 0, 0); });
    const DecodedTexture cubes = Decode(Ktx2Rgba(1, 1, 2, 6, {faces}));
    EXPECT_EQ(cubes.layers, 12);
    EXPECT_EQ(cubes.layerKind, LayerKind::kCubeFace);
    // The second cube's +Y face.
    EXPECT_EQ(cubes.image(0, 8).pixel(0, 0), qRgb(160, 0, 0));
}

// Which images of a texture are kept within the pixel limit and the count
// of images: all, the top level of each layer, or the first image alone.
TEST(TextureLimits, KeepWhatFits) {
    struct Case {
        int side, levels, layers;
        platform::picture::KeptImages kept;
    };
    for (const Case& c : {Case{16384, 1, 1, {1, 1, false}}, Case{8192, 14, 1, {14, 1, false}},
                          Case{16384, 15, 1, {1, 1, true}}, Case{8192, 14, 4, {1, 4, true}},
                          Case{8192, 14, 6, {1, 1, true}}, Case{1, 1, 1024, {1, 1024, false}},
                          Case{2, 2, 1024, {1, 1024, true}}, Case{1, 1, 1025, {1, 1, true}}}) {
        const platform::picture::KeptImages kept =
            platform::picture::KeepWithinLimits(c.side, c.side, c.levels, c.layers);
        EXPECT_EQ(kept.levels, c.kept.levels) << c.side << " " << c.levels << " " << c.layers;
        EXPECT_EQ(kept.layers, c.kept.layers) << c.side << " " << c.levels << " " << c.layers;
        EXPECT_EQ(kept.levelsCut, c.kept.levelsCut) << c.side << " " << c.levels << " " << c.layers;
    }
}

}  // namespace
