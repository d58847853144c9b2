// Photoshop documents: the merged image, in every depth, colour mode and
// compression, against the composite written; a document without one fails.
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
    return platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "art.psd");
}

constexpr int kWidth = 7, kHeight = 2;  // odd, with runs and literals in a row

// A plane whose value at x, y is f(x, y), scaled to the depth.
std::vector<std::uint16_t> Plane(int depth, int (*f)(int, int)) {
    std::vector<std::uint16_t> plane;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            plane.push_back(std::uint16_t(depth == 8 ? f(x, y) : f(x, y) * 257));
    return plane;
}

int Red(int x, int y) { return x < 4 ? 200 : 40 + y; }
int Green(int x, int) { return x * 30; }
int Blue(int, int y) { return y ? 255 : 0; }
int Alpha(int x, int) { return x == 0 ? 0 : 255; }

struct Case {
    const char* name;
    PsdDocument document;
    QRgb (*expected)(int x, int y);
};

void PrintTo(const Case& testCase, std::ostream* out) { *out << testCase.name; }

PsdDocument Document(int depth, int mode, std::vector<std::vector<std::uint16_t>> channels,
                     bool rle, bool large = false) {
    PsdDocument doc;
    doc.width = kWidth;
    doc.height = kHeight;
    doc.depth = depth;
    doc.mode = mode;
    doc.channels = std::move(channels);
    doc.runLength = rle;
    doc.large = large;
    return doc;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (int depth : {8, 16})
        for (bool rle : {false, true}) {
            const auto rgb = [=](bool large) {
                return Document(depth, 3,
                                {Plane(depth, Red), Plane(depth, Green), Plane(depth, Blue)}, rle,
                                large);
            };
            const auto cmyk = Document(
                depth, 4,
                {Plane(depth, Red), Plane(depth, Green), Plane(depth, Blue), Plane(depth, Alpha)},
                rle);
            const bool eight = depth == 8;
            cases.push_back(
                {eight ? (rle ? "Rgb8Rle" : "Rgb8Raw") : (rle ? "Rgb16Rle" : "Rgb16Raw"),
                 rgb(false),
                 [](int x, int y) { return qRgb(Red(x, y), Green(x, y), Blue(x, y)); }});
            cases.push_back(
                {eight ? (rle ? "Cmyk8Rle" : "Cmyk8Raw") : (rle ? "Cmyk16Rle" : "Cmyk16Raw"), cmyk,
                 [](int x, int y) {
                     const int k = Alpha(x, y);
                     return qRgb(Red(x, y) * k / 255, Green(x, y) * k / 255, Blue(x, y) * k / 255);
                 }});
            if (rle && !eight)
                cases.push_back({"Psb16Rle", rgb(true), [](int x, int y) {
                                     return qRgb(Red(x, y), Green(x, y), Blue(x, y));
                                 }});
        }
    cases.push_back({"Grey8", Document(8, 1, {Plane(8, Green)}, true),
                     [](int x, int y) { return qRgb(Green(x, y), Green(x, y), Green(x, y)); }});
    PsdDocument indexed = Document(8, 2, {Plane(8, [](int x, int) { return x; })}, false);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            indexed.colourData += char(c == 0 ? i * 10 : c == 1 ? 255 - i : 7);
    cases.push_back({"Indexed8", indexed, [](int x, int) { return qRgb(x * 10, 255 - x, 7); }});
    return cases;
}

class PsdFiles : public testing::TestWithParam<Case> {};

TEST_P(PsdFiles, ShowTheComposite) {
    const QImage image = Decode(Psd(GetParam().document));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(image.pixel(x, y), GetParam().expected(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Modes, PsdFiles, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Psd, MergedTransparencyIsTheFirstExtraChannel) {
    PsdDocument doc =
        Document(8, 3, {Plane(8, Red), Plane(8, Green), Plane(8, Blue), Plane(8, Alpha)}, true);
    doc.mergedTransparency = true;
    const QImage image = Decode(Psd(doc)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(4, 1), qRgba(41, 120, 255, 255));
}

TEST(Psd, DocumentsWithoutAMergedImageFail) {
    PsdDocument placeholder =
        Document(8, 3, {Plane(8, Red), Plane(8, Green), Plane(8, Blue)}, false);
    placeholder.mergedImageIsReal = false;
    PsdDocument missing = placeholder;
    missing.mergedImageIsReal = true;
    missing.withImageData = false;
    for (const auto& [doc, reason] : std::vector<std::pair<PsdDocument, std::string>>{
             {placeholder, "without a merged image"}, {missing, "no merged image"}}) {
        try {
            Decode(Psd(doc));
            ADD_FAILURE() << reason;
        } catch (const platform::Failure& failure) {
            EXPECT_NE(std::string(failure.what()).find(reason), std::string::npos)
                << failure.what();
        }
    }
}

}  // namespace
