// What a DDS texture holds beyond its first image: every mip level, cube
// face and array layer, normal maps with their Z rebuilt, float alpha.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "platform/picture/codecs/decode_picture.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"

namespace {

using namespace picturetest;
using platform::picture::DecodedTexture;
using platform::picture::LayerKind;

constexpr std::uint32_t kBgra = 0xFF0000, kG = 0xFF00, kB = 0xFF, kA = 0xFF000000;
constexpr std::uint32_t kNormalMapFlag = 0x80000000;

DecodedTexture Decode(const std::string& bytes) {
    return platform::picture::DecodeTextureBytes(bytes, "dds");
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
    };
}

class DdsViews : public testing::TestWithParam<ViewCase> {};

TEST_P(DdsViews, EachImageHoldsItsOwnTexels) {
    const ViewCase& testCase = GetParam();
    const DecodedTexture texture = Decode(testCase.file);
    ASSERT_LT(testCase.level, texture.levels);
    ASSERT_LT(testCase.layer, texture.layers);
    const QImage& image = texture.image(testCase.level, testCase.layer);
    EXPECT_EQ(QString::number(image.pixel(1, 0), 16), QString::number(testCase.expected, 16));
}

INSTANTIATE_TEST_SUITE_P(Dds, DdsViews, testing::ValuesIn(Cases()),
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

}  // namespace
