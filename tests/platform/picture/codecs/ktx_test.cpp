// KTX 1 and KTX2 textures: files Basis Universal's encoder wrote, against its
// own decode of them; files written here, against the values they hold; and
// what Mosaivo does not read, refused by name.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/codecs/basis_uastc.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/codecs/ktx_decoder.h"
#include "platform/picture/shared/decode_error.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"

namespace {

using namespace picturetest;
using platform::picture::KtxImageIndex;

QImage Decode(const std::string& bytes) {
    return platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "texture.ktx2");
}

QImage Image(const std::string& bytes, const KtxImageIndex& index) {
    return platform::picture::OpenKtx(bytes)->image(index);
}

QImage Level(const std::string& bytes, std::uint32_t level) { return Image(bytes, {level}); }

QImage Reference(const std::string& name) {
    QImage image;
    image.loadFromData(QByteArray::fromStdString(DataFile(name)));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// How far two pictures are apart, both premultiplied.
int Distance(const QImage& ours, const QImage& theirs) {
    return LargestDifference(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                             theirs.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

std::string FailureOf(const std::string& bytes) {
    try {
        Decode(bytes);
    } catch (const platform::Failure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

// ---- Files of Basis Universal's encoder (see data/README.md) ----

struct EncoderFile {
    const char* name;
    const char* file;
    KtxImageIndex image;
    const char* reference;  // the encoder's own unpacking of it
    bool alpha = true;
};

void PrintTo(const EncoderFile& testCase, std::ostream* out) { *out << testCase.name; }

class EncoderFiles : public testing::TestWithParam<EncoderFile> {};

TEST_P(EncoderFiles, DecodeWithinTwoOfTheEncodersOwnDecode) {
    const QImage ours = Image(DataFile(GetParam().file), GetParam().image);
    const QImage theirs = Reference(GetParam().reference);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_LE(Distance(ours, theirs), 2);
    EXPECT_EQ(ours.hasAlphaChannel(), GetParam().alpha);
}

INSTANTIATE_TEST_SUITE_P(
    Basisu, EncoderFiles,
    testing::Values(
        EncoderFile{"Etc1sWithAlpha", "basisu_etc1s.ktx2", {0}, "basisu_etc1s_level0.png"},
        EncoderFile{"Etc1sSecondLevel", "basisu_etc1s.ktx2", {1}, "basisu_etc1s_level1.png"},
        // The second frame of a video, a P-frame, reuses blocks of the first.
        EncoderFile{"Etc1sVideoFrame",
                    "basisu_etc1s_video.ktx2",
                    {0, 1},
                    "basisu_etc1s_video_frame1.png",
                    false},
        EncoderFile{"Uastc", "basisu_uastc.ktx2", {0}, "basisu_uastc.png"},
        EncoderFile{"UastcZstandard", "basisu_uastc_zstd.ktx2", {0}, "basisu_uastc.png"},
        EncoderFile{"Ktx1Bc7", "basisu_bc7.ktx", {0}, "basisu_bc7.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ktx, ShowsTheLargestLevelThroughTheLoader) {
    const QImage shown = Decode(DataFile("basisu_etc1s.ktx2"));
    EXPECT_EQ(shown.size(), QSize(22, 14));
    EXPECT_EQ(shown, Level(DataFile("basisu_etc1s.ktx2"), 0)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The BC7 blocks of the encoder's KTX 1 file (after its 64-byte header and
// its level's size), supercompressed here.
TEST(Ktx2, Bc7SupercompressedWithZstandardOrZlib) {
    const std::string blocks = DataFile("basisu_bc7.ktx").substr(68);
    ASSERT_EQ(blocks.size(), 6u * 4 * 16);
    std::string zstd(ZSTD_compressBound(blocks.size()), '\0');
    zstd.resize(ZSTD_compress(zstd.data(), zstd.size(), blocks.data(), blocks.size(), 19));
    uLongf zlibSize = compressBound(uLong(blocks.size()));
    std::string zlib(zlibSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zlib.data()), &zlibSize,
                       reinterpret_cast<const Bytef*>(blocks.data()), uLong(blocks.size())),
              Z_OK);
    zlib.resize(zlibSize);
    for (const auto& [scheme, level] : {std::pair{2u, zstd}, std::pair{3u, zlib}}) {
        Ktx2File file;
        file.vkFormat = 145;  // BC7_UNORM_BLOCK
        file.width = 22;
        file.height = 14;
        file.supercompression = scheme;
        file.levels = {level};
        file.inflatedBytes = {blocks.size()};
        EXPECT_LE(Distance(Decode(Ktx2(file)), Reference("basisu_bc7.png")), 2)
            << "scheme " << scheme;
    }
}

// ---- Files written here ----

std::string Rgba(std::initializer_list<QRgb> pixels) {
    Bytes bytes;
    for (const QRgb pixel : pixels)
        bytes.u8(qRed(pixel)).u8(qGreen(pixel)).u8(qBlue(pixel)).u8(qAlpha(pixel));
    return bytes.str();
}

TEST(Ktx2, ReadsEveryMipLevelOfRgba8) {
    const QRgb a = qRgba(255, 0, 0, 255), b = qRgba(0, 255, 0, 128), c = qRgba(10, 20, 30, 40);
    Ktx2File file;
    file.width = 4;
    file.height = 2;
    file.levels = {Rgba({a, b, c, a, b, c, a, b}), Rgba({c, b}), Rgba({b})};
    const std::string bytes = Ktx2(file);
    const std::vector<std::vector<QRgb>> expected = {{a, b, c, a, b, c, a, b}, {c, b}, {b}};
    for (std::uint32_t level = 0; level < 3; ++level) {
        const QImage image = Level(bytes, level);
        ASSERT_EQ(image.width() * image.height(), int(expected[level].size())) << level;
        for (int i = 0; i < image.width() * image.height(); ++i)
            EXPECT_EQ(image.pixel(i % image.width(), i / image.width()),
                      expected[level][std::size_t(i)])
                << "level " << level << " texel " << i;
    }
    EXPECT_THROW(Level(bytes, 3), platform::picture::DecodeError);
}

TEST(Ktx2, ReadsEachLayerAndFace) {
    Ktx2File file;
    file.width = file.height = 1;
    file.faces = 6;
    file.layers = 2;
    std::string level;
    for (int i = 0; i < 12; ++i) level += Rgba({qRgb(i, 0, 0)});
    file.levels = {level};
    const auto texture = platform::picture::OpenKtx(Ktx2(file));
    EXPECT_EQ(texture->image({0, 0, 0, 0}).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(texture->image({0, 1, 2, 0}).pixel(0, 0), qRgb(8, 0, 0));
    EXPECT_EQ(texture->image({0, 1, 5, 0}).pixel(0, 0), qRgb(11, 0, 0));
}

struct Layout {
    const char* name;
    std::uint32_t vkFormat;
    std::string texels;  // two texels
    std::vector<QRgb> expected;
};

void PrintTo(const Layout& testCase, std::ostream* out) { *out << testCase.name; }

class Ktx2Layouts : public testing::TestWithParam<Layout> {};

TEST_P(Ktx2Layouts, DecodeToTheirValues) {
    Ktx2File file;
    file.vkFormat = GetParam().vkFormat;
    file.width = 2;
    file.levels = {GetParam().texels};
    const QImage image = Decode(Ktx2(file));
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(
            QString::number(image.pixel(x, 0), 16).toStdString(),
            QString::number(qPremultiply(GetParam().expected[std::size_t(x)]), 16).toStdString())
            << "texel " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Uncompressed, Ktx2Layouts,
    testing::Values(
        Layout{"R8ShowsGrey", 9, "\x40\xC0", {qRgb(0x40, 0x40, 0x40), qRgb(0xC0, 0xC0, 0xC0)}},
        Layout{"Rg8", 16, "\x10\x20\x30\x40", {qRgb(0x10, 0x20, 0), qRgb(0x30, 0x40, 0)}},
        Layout{"Rgb8Srgb", 29, "\x01\x02\x03\x04\x05\x06", {qRgb(1, 2, 3), qRgb(4, 5, 6)}},
        Layout{
            "Bgra8", 44, "\x01\x02\x03\x80\x04\x05\x06\xFF", {qRgba(3, 2, 1, 0x80), qRgb(6, 5, 4)}},
        Layout{
            "Rgb565", 4, Bytes().u16(0xF800).u16(0x07E0).str(), {qRgb(255, 0, 0), qRgb(0, 255, 0)}},
        Layout{"A2B10G10R10",
               64,
               Bytes().u32(0xC00003FF).u32(0x3FF00000).str(),
               {qRgb(255, 0, 0), qRgba(0, 0, 255, 0)}},
        Layout{"R16G16B16A16Unorm",
               91,
               Bytes().u16(0xFFFF).u16(0x8080).u16(0).u16(0xFFFF).u16(0).u16(0).u16(0).u16(0).str(),
               {qRgb(255, 128, 0), qRgba(0, 0, 0, 0)}},
        // Floats hold linear light: 0.5 shows as sRGB 188.
        Layout{"Rgba16Float",
               97,
               Bytes()
                   .u16(0x3C00)
                   .u16(0x3800)
                   .u16(0xC000)
                   .u16(0x3C00)
                   .u16(0)
                   .u16(0)
                   .u16(0)
                   .u16(0x3800)
                   .str(),
               {qRgb(255, 188, 0), qRgba(0, 0, 0, 128)}},
        Layout{"R32Float",
               100,
               Bytes().u32(0x3F800000).u32(0x3F000000).str(),
               {qRgb(255, 255, 255), qRgb(188, 188, 188)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ktx, MetadataTurnsTexturesStoredBottomUp) {
    const QRgb top = qRgb(255, 0, 0), bottom = qRgb(0, 0, 255);
    Ktx2File ktx2;
    ktx2.height = 2;
    ktx2.levels = {Rgba({bottom, top})};
    ktx2.metadata = KtxKeyValue("KTXorientation", std::string("ru\0", 3));
    Ktx1File ktx1;
    ktx1.height = 2;
    ktx1.levels = {{Rgba({bottom, top})}};
    ktx1.metadata = KtxKeyValue("KTXorientation", std::string("S=r,T=u\0", 8));
    for (const std::string& file : {Ktx2(ktx2), Ktx1(ktx1)}) {
        const QImage image = Decode(file);
        EXPECT_EQ(image.pixel(0, 0), top);
        EXPECT_EQ(image.pixel(0, 1), bottom);
    }
}

// Luminance and alpha as KTX2 stores them: in red and green, swizzled.
TEST(Ktx2, SwizzleMetadataMapsTheChannels) {
    Ktx2File file;
    file.vkFormat = 16;  // R8G8_UNORM
    file.levels = {"\x40\x80"};
    file.metadata = KtxKeyValue("KTXswizzle", std::string("rrrg\0", 5));
    EXPECT_EQ(Decode(Ktx2(file)).pixel(0, 0), qPremultiply(qRgba(0x40, 0x40, 0x40, 0x80)));
    file.vkFormat = 83;  // R16G16_SFLOAT: 1.0 and 0.5
    file.levels = {Bytes().u16(0x3C00).u16(0x3800).str()};
    file.metadata = KtxKeyValue("KTXswizzle", std::string("0r01\0", 5));
    EXPECT_EQ(Decode(Ktx2(file)).pixel(0, 0), qRgb(0, 255, 0));
}

TEST(Ktx1, RowsPaddedToFourBytes) {
    Ktx1File file;
    file.glFormat = 0x1907;  // RGB
    file.glInternalFormat = 0x8051;
    file.width = 3;
    file.height = 2;
    file.levels = {
        {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0"
                     "\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\0\0\0",
                     24)}};
    const QImage image = Decode(Ktx1(file));
    EXPECT_EQ(image.pixel(2, 0), qRgb(7, 8, 9));
    EXPECT_EQ(image.pixel(0, 1), qRgb(10, 11, 12));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
}

TEST(Ktx1, Bc1ColourOnlyAndWithAlpha) {
    // Three colours and transparent black: index 3 of the second endpoint order.
    const std::string block = Bytes().u16(0x001F).u16(0xF800).u32(0xE4E4E4E4).str();
    Ktx1File file;
    file.glType = file.glFormat = 0;
    file.width = file.height = 4;
    file.levels = {{block}};
    file.glInternalFormat = 0x83F0;  // RGB_S3TC_DXT1
    const QImage opaque = Decode(Ktx1(file));
    file.glInternalFormat = 0x83F1;  // RGBA_S3TC_DXT1
    const QImage alpha = Decode(Ktx1(file));
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(opaque.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
    EXPECT_EQ(alpha.pixel(3, 0), qRgba(0, 0, 0, 0));
}

TEST(Ktx1, BigEndianFilesSwapTheirValues) {
    Ktx1File file;
    file.bigEndian = true;
    file.glType = 0x8363;  // UNSIGNED_SHORT_5_6_5
    file.glTypeSize = 2;
    file.glFormat = 0x1907;
    file.glInternalFormat = 0x8D62;
    file.width = 2;
    file.levels = {{std::string("\xF8\x00\x07\xE0", 4)}};
    const std::string bytes = Ktx1(file);
    const QImage image = Decode(bytes);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(platform::picture::DeclarePicture(bytes, "ktx").value().size, QSize(2, 1));
}

TEST(Ktx1, CubeMapFacesEachPadded) {
    Ktx1File file;
    file.glFormat = 0x1907;
    file.faces = 6;
    std::vector<std::string> faces;
    for (int face = 0; face < 6; ++face) faces.push_back(std::string{char(face * 40), 0, 0, 0});
    file.levels = {faces};
    const auto texture = platform::picture::OpenKtx(Ktx1(file));
    for (std::uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(texture->image({0, 0, face, 0}).pixel(0, 0), qRgb(int(face) * 40, 0, 0));
}

TEST(Ktx, DeclaresTheLargestLevelsSize) {
    EXPECT_EQ(
        platform::picture::DeclarePicture(DataFile("basisu_uastc_zstd.ktx2"), "ktx2").value().size,
        QSize(22, 14));
    EXPECT_EQ(platform::picture::DeclarePicture(DataFile("basisu_bc7.ktx"), "ktx").value().size,
              QSize(22, 14));
}

TEST(Ktx, RefusesWhatItDoesNotReadByName) {
    Ktx2File scheme;
    scheme.supercompression = 4;
    scheme.levels = {Rgba({0})};
    Ktx2File etc2;
    etc2.vkFormat = 147;
    etc2.levels = {std::string(8, '\0')};
    Ktx2File uastcHdr;
    uastcHdr.vkFormat = 0;
    uastcHdr.descriptor = KtxDescriptor(167, {0});
    uastcHdr.levels = {std::string(16, '\0')};
    Ktx1File etc1;
    etc1.glType = etc1.glFormat = 0;
    etc1.glInternalFormat = 0x8D64;
    etc1.levels = {{std::string(8, '\0')}};
    for (const auto& [file, name] : std::vector<std::pair<std::string, std::string>>{
             {Ktx2(scheme), "KTX2 supercompression scheme 4"},
             {Ktx2(etc2), "(ETC2)"},
             {Ktx2(uastcHdr), "(UASTC HDR)"},
             {Ktx1(etc1), "(ETC1)"},
         })
        EXPECT_NE(FailureOf(file).find(name), std::string::npos) << FailureOf(file);
}

// ---- UASTC's own tables ----

// The first texel of each subset in raster order, as the format lists them.
TEST(Uastc, PartitionAnchorsAsPublished) {
    const std::vector<std::vector<int>> twoSubsets = {
        {0, 2}, {0, 3},  {1, 0}, {0, 3}, {7, 0}, {0, 2},  {3, 0}, {7, 0}, {0, 11}, {2, 0},
        {0, 7}, {11, 0}, {3, 0}, {8, 0}, {0, 4}, {12, 0}, {1, 0}, {8, 0}, {0, 1},  {0, 2},
        {0, 4}, {8, 0},  {1, 0}, {0, 2}, {4, 0}, {0, 1},  {4, 0}, {1, 0}, {4, 0},  {1, 0}};
    const std::vector<std::vector<int>> modeSeven = {
        {0, 4}, {0, 2}, {2, 0}, {0, 7}, {8, 0},  {0, 1}, {0, 3}, {0, 1}, {2, 0}, {0, 1},
        {0, 8}, {2, 0}, {0, 1}, {0, 7}, {12, 0}, {2, 0}, {9, 0}, {0, 2}, {4, 0}};
    const std::vector<std::vector<int>> threeSubsets = {
        {0, 8, 10}, {8, 0, 12}, {4, 0, 12}, {8, 0, 4}, {3, 0, 2}, {0, 1, 3},
        {0, 2, 1},  {1, 9, 0},  {1, 2, 0},  {4, 0, 8}, {0, 6, 2}};
    for (const auto& [mode, anchors] :
         {std::pair{2, twoSubsets}, std::pair{7, modeSeven}, std::pair{3, threeSubsets}}) {
        for (std::size_t pattern = 0; pattern < anchors.size(); ++pattern) {
            const auto partition = platform::picture::UastcPartition(mode, int(pattern));
            ASSERT_TRUE(partition) << mode << " " << pattern;
            for (std::size_t subset = 0; subset < anchors[pattern].size(); ++subset) {
                const auto first = std::find(partition->begin(), partition->end(), subset);
                EXPECT_EQ(first - partition->begin(), anchors[pattern][subset])
                    << "mode " << mode << " pattern " << pattern << " subset " << subset;
            }
        }
        EXPECT_FALSE(platform::picture::UastcPartition(mode, int(anchors.size())));
    }
}

TEST(Uastc, SolidAndReservedBlocks) {
    // Mode 8: the 5-bit code 10111, then R, G, B and A.
    BlockWriter solid;
    solid.put(0x17, 5).put(10, 8).put(20, 8).put(30, 8).put(40, 8);
    BlockWriter reserved;
    reserved.put(0x45, 7);
    const std::string solidBlock = solid.str(), reservedBlock = reserved.str();
    const auto* solidBytes = reinterpret_cast<const std::uint8_t*>(solidBlock.data());
    const auto* reservedBytes = reinterpret_cast<const std::uint8_t*>(reservedBlock.data());
    for (const QRgb texel : platform::picture::DecodeUastcBlock(solidBytes))
        EXPECT_EQ(texel, qRgba(10, 20, 30, 40));
    for (const QRgb texel : platform::picture::DecodeUastcBlock(reservedBytes))
        EXPECT_EQ(texel, qRgba(255, 0, 255, 255));
}

}  // namespace
