// Radiance and OpenEXR pictures: the values written, shown through the fixed
// linear-to-sRGB view (1.0 is white, above it clips).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <bit>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/shared/wide_pixels.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"

namespace {

using namespace picturetest;

QImage Decode(const std::string& bytes) {
    return platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "picture");
}

// RGBE of 1.0, 0.5 and 0.25: mantissa 128/256 times 2^1, 2^0, 2^-1.
const Rgbe kWhite = {128, 128, 128, 129}, kHalf = {128, 128, 128, 128},
           kQuarter = {128, 128, 128, 127};
const Rgbe kBright = {255, 0, 0, 140};  // red far above 1: clipped
// sRGB of 1.0, 0.5 and 0.25 linear
const QRgb kWhiteShown = qRgb(255, 255, 255), kHalfShown = qRgb(188, 188, 188),
           kQuarterShown = qRgb(137, 137, 137);

struct RadianceCase {
    const char* name;
    std::string file;
    // 8 × 2 pictures: the top row and the bottom row, left to right.
    std::vector<QRgb> top, bottom;
};

void PrintTo(const RadianceCase& testCase, std::ostream* out) { *out << testCase.name; }

std::vector<Rgbe> Row(const Rgbe& first, const Rgbe& rest) {
    std::vector<Rgbe> row(8, rest);
    row[0] = first;
    return row;
}

std::vector<RadianceCase> RadianceCases() {
    const std::vector<Rgbe> a = Row(kBright, kHalf),
                            b = {kWhite, kQuarter, kWhite, kQuarter, kHalf, kHalf, kHalf, kHalf};
    const std::vector<QRgb> aShown = {qRgb(255, 0, 0), kHalfShown, kHalfShown, kHalfShown,
                                      kHalfShown,      kHalfShown, kHalfShown, kHalfShown};
    const std::vector<QRgb> bShown = {kWhiteShown, kQuarterShown, kWhiteShown, kQuarterShown,
                                      kHalfShown,  kHalfShown,    kHalfShown,  kHalfShown};
    std::vector<QRgb> aMirrored(aShown.rbegin(), aShown.rend());
    return {
        {"FlatTopDown", Radiance("-Y 2 +X 8", FlatScanline(a) + FlatScanline(b)), aShown, bShown},
        {"RunLengthTopDown", Radiance("-Y 2 +X 8", RunLengthScanline(a) + RunLengthScanline(b)),
         aShown, bShown},
        {"RunLengthBottomUp", Radiance("+Y 2 +X 8", RunLengthScanline(a) + RunLengthScanline(b)),
         bShown, aShown},
        {"FlatRightToLeft", Radiance("-Y 2 -X 8", FlatScanline(a) + FlatScanline(b)), aMirrored,
         std::vector<QRgb>(bShown.rbegin(), bShown.rend())},
        // The older run form: 1, 1, 1, n repeats the pixel before it n times.
        {"OldRuns",
         Radiance("-Y 2 +X 8", FlatScanline({kBright, kHalf, {1, 1, 1, 6}}) + FlatScanline(b)),
         aShown, bShown},
    };
}

class RadianceFiles : public testing::TestWithParam<RadianceCase> {};

TEST_P(RadianceFiles, ShowTheValuesWritten) {
    const QImage image = Decode(GetParam().file);
    ASSERT_EQ(image.size(), QSize(8, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(image.pixel(x, 0), GetParam().top[std::size_t(x)]) << "top " << x;
        EXPECT_EQ(image.pixel(x, 1), GetParam().bottom[std::size_t(x)]) << "bottom " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RadianceFiles, testing::ValuesIn(RadianceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadianceFiles, ColumnOrderIsTransposed) {
    // "+X 2 -Y 3": two columns of three pixels, each column top to bottom.
    const QImage image = Decode(Radiance("+X 2 -Y 3", FlatScanline({kWhite, kHalf, kQuarter}) +
                                                          FlatScanline({kQuarter, kHalf, kWhite})));
    ASSERT_EQ(image.size(), QSize(2, 3));
    EXPECT_EQ(image.pixel(0, 0), kWhiteShown);
    EXPECT_EQ(image.pixel(0, 2), kQuarterShown);
    EXPECT_EQ(image.pixel(1, 0), kQuarterShown);
}

struct ExrCase {
    const char* name;
    ExrLayout layout;
};

void PrintTo(const ExrCase& testCase, std::ostream* out) { *out << testCase.name; }

class ExrFiles : public testing::TestWithParam<ExrCase> {};

TEST_P(ExrFiles, ShowTheValuesWritten) {
    // 5 × 3, so tiles of 2 × 2 leave cut edges.
    const std::vector<std::array<float, 3>> values = {
        {1, 0.5f, 0.25f},   {4, 0, -1}, {0, 0, 0},
        {0.5f, 0.5f, 0.5f}, {1, 1, 1},  {0.25f, 1, 0.5f},
        {0, 1, 0},          {2, 2, 2},  {0.5f, 0, 1},
        {0, 0, 1},          {1, 0, 0},  {0.5f, 1, 0.25f},
        {0, 0.25f, 0},      {1, 1, 0},  {0.25f, 0.25f, 0.25f},
    };
    const QImage image = Decode(Exr(5, 3, GetParam().layout, values));
    ASSERT_EQ(image.size(), QSize(5, 3));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const auto shown = [](float v) {
        return v >= 1 ? 255 : v == 0.5f ? 188 : v == 0.25f ? 137 : 0;
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const auto& v = values[std::size_t(y * 5 + x)];
            EXPECT_EQ(image.pixel(x, y), qRgb(shown(v[0]), shown(v[1]), shown(v[2])))
                << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExrFiles,
                         testing::Values(ExrCase{"HalfScanlines", {true, false}},
                                         ExrCase{"FloatScanlines", {false, false}},
                                         ExrCase{"HalfTiles", {true, true}},
                                         ExrCase{"FloatTiles", {false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pictures of linear light keep it, above 1.0 too, so that an exposure
// of n stops shows value × 2^n through the view transform.
struct ExposureCase {
    const char* name;
    std::string file;  // of one grey value
    int stops;
    int shown;
};

void PrintTo(const ExposureCase& testCase, std::ostream* out) { *out << testCase.name; }

std::string FloatDds(float grey) {
    const auto bits = std::bit_cast<std::uint32_t>(grey);
    return DdsDx10(1, 1, 2, 1, Bytes().u32(bits).u32(bits).u32(bits).u32(0x3F800000).str());
}

class Exposure : public testing::TestWithParam<ExposureCase> {};

TEST_P(Exposure, ScalesTheLinearLight) {
    const platform::picture::DecodedTexture texture =
        platform::picture::DecodeTextureBytes(GetParam().file, "");
    const QImage& stored = texture.image(0, 0);
    ASSERT_TRUE(platform::picture::HoldsLinearLight(stored));
    // The helper's memory allowance, fitted before decoding, counts the floats.
    EXPECT_EQ(platform::picture::DeclarePicture(GetParam().file, "").value().pixelBytes,
              platform::picture::TravellingPixelBytes(stored.format()));
    const QImage shown = platform::picture::ShownPixels(stored, GetParam().stops);
    const int v = GetParam().shown;
    EXPECT_EQ(QString::number(shown.pixel(0, 0), 16), QString::number(qRgb(v, v, v), 16));
}

// A 1 × 1 KTX2 texture of one RGBA32F texel.
std::string FloatKtx2(float grey) {
    const auto bits = std::bit_cast<std::uint32_t>(grey);
    Ktx2File file;
    file.vkFormat = 109;  // R32G32B32A32_SFLOAT
    file.levels = {Bytes().u32(bits).u32(bits).u32(bits).u32(0x3F800000).str()};
    return Ktx2(file);
}

std::vector<ExposureCase> ExposureCases() {
    const std::string exr = SolidExr(4, 4, {0.25f, 0.25f, 0.25f});
    const std::string radiance = Radiance("-Y 1 +X 1", FlatScanline({kQuarter}));
    const std::string dds = FloatDds(0.25f);
    const std::string highlight = SolidExr(4, 4, {4, 4, 4});
    // 561 is a half of 3.996: three stops darker it is just below 0.5.
    const std::string bc6h = DdsDx10(4, 4, 95, 1, Bc6hMode3Block(561, 561));
    return {
        {"ExrAsStored", exr, 0, 137},
        {"ExrOneStopBrighter", exr, 1, 188},
        {"ExrTwoStopsBrighter", exr, 2, 255},
        {"ExrOneStopDarker", exr, -1, 99},
        {"RadianceAsStored", radiance, 0, 137},
        {"RadianceOneStopBrighter", radiance, 1, 188},
        {"RadianceTwoStopsBrighter", radiance, 2, 255},
        {"FloatDdsOneStopBrighter", dds, 1, 188},
        {"FloatDdsTwoStopsBrighter", dds, 2, 255},
        {"HighlightTwoStopsDarker", highlight, -2, 255},
        {"HighlightThreeStopsDarker", highlight, -3, 188},
        {"Ktx2FloatOneStopBrighter", FloatKtx2(0.25f), 1, 188},
        {"Bc6hAsStored", bc6h, 0, 255},
        {"Bc6hHighlightTwoStopsDarker", bc6h, -2, 255},
        {"Bc6hHighlightThreeStopsDarker", bc6h, -3, 187},
    };
}

INSTANTIATE_TEST_SUITE_P(Stops, Exposure, testing::ValuesIn(ExposureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// BC6H holds half floats: the texture keeps each value as it is, and at
// exposure 0 shows exactly what it showed when it was decoded to 8 bits
// (the pictures in data/ are that decoding of the same blocks).
struct Bc6hCase {
    const char* name;
    std::string file;
    const char* shownBefore;
};

void PrintTo(const Bc6hCase& testCase, std::ostream* out) { *out << testCase.name; }

std::vector<Bc6hCase> Bc6hCases() {
    const auto ktx2 = [](std::uint32_t vkFormat) {
        Ktx2File file;
        file.vkFormat = vkFormat;
        file.width = file.height = 32;
        file.levels = {EveryBc6hMode()};
        return Ktx2(file);
    };
    Ktx1File ktx1;
    ktx1.glType = 0;
    ktx1.glFormat = 0;
    ktx1.glInternalFormat = 0x8E8E;  // COMPRESSED_RGB_BPTC_SIGNED_FLOAT
    ktx1.width = ktx1.height = 32;
    ktx1.levels = {{EveryBc6hMode()}};
    return {
        {"DdsUnsigned", DdsDx10(32, 32, 95, 1, EveryBc6hMode()), "bc6h_modes_unsigned.png"},
        {"DdsSigned", DdsDx10(32, 32, 96, 1, EveryBc6hMode()), "bc6h_modes_signed.png"},
        {"Ktx2Unsigned", ktx2(143), "bc6h_modes_unsigned.png"},
        {"Ktx2Signed", ktx2(144), "bc6h_modes_signed.png"},
        {"Ktx1Signed", Ktx1(ktx1), "bc6h_modes_signed.png"},
    };
}

class Bc6hTextures : public testing::TestWithParam<Bc6hCase> {};

TEST_P(Bc6hTextures, ShowAtExposureZeroWhatTheyShowedAsEightBits) {
    const platform::picture::DecodedTexture texture =
        platform::picture::DecodeTextureBytes(GetParam().file, "");
    EXPECT_EQ(texture.image(0, 0).format(), QImage::Format_RGBX32FPx4);
    QImage before;
    ASSERT_TRUE(before.loadFromData(QByteArray::fromStdString(DataFile(GetParam().shownBefore))));
    const QImage shown = Decode(GetParam().file);
    ASSERT_EQ(shown.format(), QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), before.size());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_EQ(QString::number(shown.pixel(x, y), 16),
                      QString::number(before.pixel(x, y), 16))
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Containers, Bc6hTextures, testing::ValuesIn(Bc6hCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bc6hTextures, KeepTheHalfFloatsAsTheyAre) {
    struct Kept {
        std::string file;
        float first, rest;
    };
    // Unsigned 462 is the half 0x3801, 495 is 1.0; signed ±247 are ±0x3BF1.
    for (const Kept& kept :
         {Kept{DdsDx10(4, 4, 95, 1, Bc6hMode3Block(462, 495)), 0.50048828125f, 1.0f},
          Kept{DdsDx10(4, 4, 96, 1, Bc6hMode3Block(-247, 247)), -0.99267578125f, 0.99267578125f}}) {
        const platform::picture::DecodedTexture texture =
            platform::picture::DecodeTextureBytes(kept.file, "");
        const auto* texels = reinterpret_cast<const float*>(texture.image(0, 0).constScanLine(0));
        EXPECT_EQ(std::vector<float>(texels, texels + 8),
                  std::vector<float>(
                      {kept.first, kept.first, kept.first, 1, kept.rest, kept.rest, kept.rest, 1}));
    }
}

// The helper's memory allowance counts what each pixel of the picture takes:
// 16 bytes where linear light is kept as floats, 8 where 16-bit channels are
// kept.
TEST(LinearLight, DeclaresSixteenBytesAPixel) {
    const auto ktx2 = [](std::uint32_t vkFormat, std::string texel) {
        Ktx2File file;
        file.vkFormat = vkFormat;
        file.levels = {std::move(texel)};
        return Ktx2(file);
    };
    const auto ktx1 = [](std::uint32_t glType, std::uint32_t typeSize, std::string texel) {
        Ktx1File file;
        file.glType = glType;
        file.glTypeSize = typeSize;
        file.levels = {{std::move(texel)}};
        return Ktx1(file);
    };
    const std::string bc6h = Bc6hMode3Block(495, 495);
    for (const auto& [name, file, pixelBytes] :
         std::vector<std::tuple<const char*, std::string, int>>{
             {"DDS BC6H", DdsDx10(4, 4, 95, 1, bc6h), 16},
             {"DDS half", DdsDx10(1, 1, 10, 1, std::string(8, '\0')), 16},
             {"DDS BC7", DdsDx10(4, 4, 98, 1, std::string(16, '\0')), 4},
             {"KTX2 float", ktx2(109, std::string(16, '\0')), 16},
             {"KTX2 half", ktx2(97, std::string(8, '\0')), 16},
             {"KTX2 BC6H", ktx2(143, bc6h), 16},
             {"KTX2 16-bit", ktx2(91, std::string(8, '\0')), 8},
             {"KTX2 8-bit", ktx2(37, std::string(4, '\0')), 4},
             {"KTX1 half", ktx1(0x140B, 2, std::string(8, '\0')), 16},
             {"KTX1 16-bit", ktx1(0x1403, 2, std::string(8, '\0')), 8},
             {"OpenEXR", SolidExr(4, 4, {1, 1, 1}), 16},
             {"Radiance", Radiance("-Y 1 +X 1", FlatScanline({kWhite})), 16},
             {"BMP", SolidBmp(2, 2, qRgb(1, 2, 3)), 4},
         })
        EXPECT_EQ(platform::picture::DeclarePicture(file, "").value().pixelBytes, pixelBytes)
            << name;
}

// An OpenEXR picture with alpha keeps its colour unpremultiplied and its
// alpha straight; shown, it is the premultiplied colour it always was.
TEST(ExrFiles, AlphaIsKeptStraight) {
    const QImage premultiplied = Decode(TranslucentExr(0.25f, 0.5f));
    ASSERT_EQ(premultiplied.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(premultiplied.pixel(0, 0), qPremultiply(qRgba(137, 137, 137, 128)));
    const platform::picture::DecodedTexture texture =
        platform::picture::DecodeTextureBytes(TranslucentExr(0.25f, 0.5f), "");
    const QImage& stored = texture.image(0, 0);
    ASSERT_EQ(stored.format(), QImage::Format_RGBA32FPx4);
    const auto* texel = reinterpret_cast<const float*>(stored.constScanLine(0));
    EXPECT_FLOAT_EQ(texel[0], 0.25f);
    EXPECT_FLOAT_EQ(texel[3], 0.5f);
}

// Deep pictures hold any number of samples per pixel, for compositing; there
// is no one picture to show.
TEST(ExrFiles, DeepPicturesAreRefusedForWhatTheyAre) {
    try {
        Decode(DeepExr(4, 3));
        ADD_FAILURE() << "a deep picture decoded";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Cannot show \"picture\": a deep OpenEXR picture, which Mosaivo does not show.");
    }
}

}  // namespace
