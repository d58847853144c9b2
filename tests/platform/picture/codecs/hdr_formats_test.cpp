// Radiance and OpenEXR pictures: the values written, shown through the fixed
// linear-to-sRGB view (1.0 is white, above it clips).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/decode_picture.h"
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
