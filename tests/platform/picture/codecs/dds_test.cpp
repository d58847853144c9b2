// DDS textures: every layout against pixels worked out from the format
// description, and ImageMagick's own DXT1/DXT5 files against its decode.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/bptc_tables.h"
#include "platform/picture/codecs/decode_picture.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"

namespace {

using namespace picturetest;

QImage Decode(const std::string& bytes) {
    return platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "texture.dds");
}

// The picture's pixels, premultiplied, row by row: transparent texels keep
// no colour.
std::vector<QRgb> Pixels(const QImage& image) {
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<QRgb> pixels;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) pixels.push_back(plain.pixel(x, y));
    return pixels;
}

std::string Hex(QRgb pixel) { return QString::number(pixel, 16).toStdString(); }

struct Vector {
    const char* name;
    std::string file;
    // The first texels of the picture, row by row.
    std::vector<QRgb> expected;
};

void PrintTo(const Vector& testCase, std::ostream* out) { *out << testCase.name; }

class DdsVectors : public testing::TestWithParam<Vector> {};

TEST_P(DdsVectors, DecodeToTheWorkedOutPixels) {
    const std::vector<QRgb> pixels = Pixels(Decode(GetParam().file));
    ASSERT_GE(pixels.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < GetParam().expected.size(); ++i)
        EXPECT_EQ(Hex(pixels[i]), Hex(qPremultiply(GetParam().expected[i]))) << "texel " << i;
}

// Sixteen 2-bit indices 0, 1, 2, 3, 0, 1, ...
constexpr std::uint32_t kCountingIndices = 0xE4E4E4E4;
// Sixteen 3-bit indices 0..7, 0..7.
constexpr std::uint64_t kCountingIndices3 = 0xFAC688FAC688ull;

std::string ChannelBlock(int e0, int e1) {
    return Bytes()
        .u8(unsigned(e0) & 0xFF)
        .u8(unsigned(e1) & 0xFF)
        .u16(kCountingIndices3 & 0xFFFF)
        .u32(std::uint32_t(kCountingIndices3 >> 16))
        .str();
}

std::string Bc7Mode6() {
    BlockWriter block;
    block.put(1 << 6, 7);  // mode 6
    for (int v : {127, 0, 0, 127, 64, 64, 127, 127}) block.put(std::uint64_t(v), 7);
    block.put(1, 1).put(0, 1);             // p-bits of the two endpoints
    block.put(0, 3).put(15, 4).put(8, 4);  // texel 0 (the anchor) has one bit less
    return block.str();
}

// Two subsets, partition 13 (rows 0-1 subset 0, rows 2-3 subset 1, anchor
// texel 15): subset 0 runs from 0 to 253 (p-bit 0), subset 1 from 255 to 2.
std::string Bc7Mode1() {
    BlockWriter block;
    block.put(1 << 1, 2).put(13, 6);
    for (int channel = 0; channel < 3; ++channel) block.put(0, 6).put(63, 6).put(63, 6).put(0, 6);
    block.put(0, 1).put(1, 1);  // shared p-bits: subset 0 gets 0, subset 1 gets 1
    for (int texel = 0; texel < 16; ++texel) {
        const bool anchor = texel == 0 || texel == 15;
        block.put(anchor ? 3 : 7, anchor ? 2 : 3);
    }
    return block.str();
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255);

std::vector<Vector> Vectors() {
    const std::string bc1 = Bytes().u16(0xF800).u16(0x001F).u32(kCountingIndices).str();
    const std::string bc1ThreeColours = Bytes().u16(0x001F).u16(0xF800).u32(kCountingIndices).str();
    const std::string explicitAlpha = Bytes().u32(0x3210FEDC).u32(0).str();
    const std::uint32_t bgr = 0xFF0000, g = 0xFF00, r = 0xFF;
    return {
        {"Bc1FourColours",
         Dds(4, 4, FourCc("DXT1"), bc1),
         {kRed, kBlue, qRgb(170, 0, 85), qRgb(85, 0, 170)}},
        {"Bc1ThreeColoursAndTransparent",
         Dds(4, 4, FourCc("DXT1"), bc1ThreeColours),
         {kBlue, kRed, qRgb(127, 0, 127), qRgba(0, 0, 0, 0)}},
        {"Bc2ExplicitAlpha",
         Dds(4, 4, FourCc("DXT3"), explicitAlpha + bc1ThreeColours),
         {qRgba(0, 0, 255, 0xC * 17), qRgba(255, 0, 0, 0xD * 17), qRgba(85, 0, 170, 0xE * 17),
          qRgba(170, 0, 85, 0xF * 17), qRgba(0, 0, 255, 0)}},
        {"Bc3InterpolatedAlpha",
         Dds(4, 4, FourCc("DXT5"), ChannelBlock(255, 0) + bc1),
         {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0), qRgba(170, 0, 85, 218),
          qRgba(85, 0, 170, 182), qRgba(255, 0, 0, 145), qRgba(0, 0, 255, 109),
          qRgba(170, 0, 85, 72), qRgba(85, 0, 170, 36)}},
        {"Bc4SixStepsWithEnds",
         Dds(4, 4, FourCc("ATI1"), ChannelBlock(40, 200)),
         {qRgb(40, 40, 40), qRgb(200, 200, 200), qRgb(72, 72, 72), qRgb(104, 104, 104),
          qRgb(136, 136, 136), qRgb(168, 168, 168), qRgb(0, 0, 0), qRgb(255, 255, 255)}},
        {"Bc4Signed",
         Dds(4, 4, FourCc("BC4S"), ChannelBlock(127, -127)),
         {qRgb(255, 255, 255), qRgb(0, 0, 0)}},
        // A normal map: blue is the Z that x and y leave, √(1 − x² − y²),
        // 0 (stored 128) where they leave none.
        {"Bc5RedAndGreen",
         Dds(4, 4, FourCc("ATI2"), ChannelBlock(255, 0) + ChannelBlock(0, 255)),
         {qRgb(255, 0, 128), qRgb(0, 255, 128), qRgb(218, 51, 175)}},
        {"Bc7Mode6",
         DdsDx10(4, 4, 98, 1, Bc7Mode6()),
         {qRgba(255, 1, 129, 255), qRgba(0, 254, 128, 254), qRgba(120, 135, 128, 254)}},
        // Anchors (texels 0 and 15) hold index 3 in two bits, the rest index 7.
        {"Bc7Mode1TwoSubsets", DdsDx10(4, 4, 98, 1, Bc7Mode1()),
         [] {
             std::vector<QRgb> texels(16, qRgb(253, 253, 253));
             std::fill(texels.begin() + 8, texels.end(), qRgb(2, 2, 2));
             texels[0] = qRgb(107, 107, 107);
             texels[15] = qRgb(148, 148, 148);
             return texels;
         }()},
        {"Bc7ReservedMode", DdsDx10(4, 4, 98, 1, std::string(16, '\0')), {qRgba(0, 0, 0, 0)}},
        // 495 unquantizes to 1.0 (full white), 462 to 0.5 (sRGB 188).
        {"Bc6hUnsigned",
         DdsDx10(4, 4, 95, 1, Bc6hMode3Block(462, 495)),
         {qRgb(188, 188, 188), qRgb(255, 255, 255)}},
        {"Bc6hSignedClipsNegative",
         DdsDx10(4, 4, 96, 1, Bc6hMode3Block(-247, 247)),
         {qRgb(0, 0, 0), qRgb(254, 254, 254)}},
        {"Bgr24",
         Dds(2, 1, {kDdsRgb, {}, 24, bgr, g, r}, "\x01\x02\x03\x04\x05\x06"),
         {qRgb(3, 2, 1), qRgb(6, 5, 4)}},
        {"Argb32",
         Dds(1, 1, {kDdsRgb | kDdsAlphaPixels, {}, 32, bgr, g, r, 0xFF000000}, "\x10\x20\x30\x80"),
         {qRgba(0x30, 0x20, 0x10, 0x80)}},
        {"Rgb565",
         Dds(1, 1, {kDdsRgb, {}, 16, 0xF800, 0x7E0, 0x1F}, Bytes().u16(0xF81F).str()),
         {qRgb(255, 0, 255)}},
        {"LuminanceAlpha",
         Dds(1, 1, {kDdsLuminance | kDdsAlphaPixels, {}, 16, 0xFF, 0, 0, 0xFF00}, "\x40\xC0"),
         {qRgba(0x40, 0x40, 0x40, 0xC0)}},
        {"Dx10Rgba8", DdsDx10(1, 1, 28, 1, "\x11\x22\x33\x44"), {qRgba(0x11, 0x22, 0x33, 0x44)}},
        {"Dx10HalfFloats",
         DdsDx10(1, 1, 10, 1, Bytes().u16(0x3C00).u16(0x3800).u16(0xC000).u16(0x3C00).str()),
         {qRgb(255, 188, 0)}},
        // Six faces of one blue texel each, after a red one: the first face shows.
        {"CubeMapShowsItsFirstFace",
         Dds(
             1, 1, FourCc("DXT1"),
             SolidBc1Block(0xF800) +
                 [] {
                     std::string faces;
                     for (int i = 0; i < 5; ++i) faces += SolidBc1Block(0x001F);
                     return faces;
                 }(),
             1, kDdsCubeMap),
         {kRed}},
        {"ArrayShowsItsFirstLayer",
         DdsDx10(1, 1, 71, 3,
                 SolidBc1Block(0xF800) + SolidBc1Block(0x001F) + SolidBc1Block(0x001F)),
         {kRed}},
    };
}

INSTANTIATE_TEST_SUITE_P(Layouts, DdsVectors, testing::ValuesIn(Vectors()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dds, SizesNoMultipleOfFourCutTheEdgeBlocks) {
    // 5 × 6: two blocks across, two down; each block its own colour.
    const std::string blocks = SolidBc1Block(0xF800) + SolidBc1Block(0x07E0) +
                               SolidBc1Block(0x001F) + SolidBc1Block(0xFFFF);
    const QImage image = Decode(Dds(5, 6, FourCc("DXT1"), blocks, 3));
    ASSERT_EQ(image.size(), QSize(5, 6));
    EXPECT_EQ(image.pixel(3, 3), kRed);
    EXPECT_EQ(image.pixel(4, 3), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(3, 4), kBlue);
    EXPECT_EQ(image.pixel(4, 5), qRgb(255, 255, 255));
}

TEST(Dds, OpaqueFormatsGiveRgb32) {
    EXPECT_EQ(Decode(Dds(4, 4, FourCc("ATI1"), ChannelBlock(0, 1))).format(), QImage::Format_RGB32);
    EXPECT_EQ(Decode(Dds(4, 4, FourCc("DXT1"), SolidBc1Block(0))).format(),
              QImage::Format_ARGB32_Premultiplied);
}

TEST(Dds, UnknownLayoutsFailNamingThem) {
    for (const auto& [file, reason] : std::vector<std::pair<std::string, std::string>>{
             {Dds(4, 4, FourCc("ABCD"), std::string(16, '\0')), "\"ABCD\""},
             {DdsDx10(4, 4, 191, 1, std::string(16, '\0')), "DXGI format 191"},
         }) {
        try {
            Decode(file);
            ADD_FAILURE() << reason;
        } catch (const platform::Failure& failure) {
            EXPECT_NE(std::string(failure.what()).find(reason), std::string::npos)
                << failure.what();
        }
    }
}

// Each anchor texel lies in the subset it is the anchor of: a slip in the
// tables would make whole blocks read their indices from the wrong bits.
TEST(BptcTables, AnchorsLieInTheirSubsets) {
    using namespace platform::picture;
    for (std::size_t p = 0; p < 64; ++p) {
        EXPECT_EQ(kTwoSubsetPartitions[p][0], '0') << p;
        EXPECT_EQ(kThreeSubsetPartitions[p][0], '0') << p;
        EXPECT_EQ(kTwoSubsetPartitions[p][kTwoSubsetAnchors[p]], '1') << p;
        EXPECT_EQ(kThreeSubsetPartitions[p][kThreeSubsetSecondAnchors[p]], '1') << p;
        EXPECT_EQ(kThreeSubsetPartitions[p][kThreeSubsetThirdAnchors[p]], '2') << p;
    }
}

class ImageMagickFiles : public testing::TestWithParam<const char*> {};

TEST_P(ImageMagickFiles, DecodeAsImageMagickDoes) {
    const std::string name = GetParam();
    const QImage ours = Decode(DataFile(name + ".dds"));
    QImage theirs;
    ASSERT_TRUE(theirs.loadFromData(QByteArray::fromStdString(DataFile(name + ".png"))));
    ASSERT_EQ(ours.size(), theirs.size());
    const std::vector<QRgb> a = Pixels(ours), b = Pixels(theirs);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(Hex(a[i]), Hex(b[i])) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Dxt, ImageMagickFiles, testing::Values("im_dxt1", "im_dxt5"));

}  // namespace
