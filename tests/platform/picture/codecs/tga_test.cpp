// TGA pictures in every layout the format has, written by the test and read
// back pixel for pixel, ImageMagick's own TGAs against its decode, and TGA
// files that lie about what they hold.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

#include "platform/picture/codecs/tga_decoder.h"
#include "platform/picture/shared/decode_error.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"

namespace {

using namespace picturetest;

// A channel value that 5 bits hold exactly, as 15- and 16-bit TGAs widen them.
constexpr int Widened(int five) { return five << 3 | five >> 2; }

// Four colours every layout holds exactly: grey ones for grey pictures, and
// one of them transparent for the layouts with alpha.
std::vector<QRgb> Palette(bool grey) {
    if (grey)
        return {qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 255),
                qRgba(Widened(10), Widened(10), Widened(10), 0),
                qRgba(Widened(25), Widened(25), Widened(25), 255)};
    return {qRgba(255, 0, 0, 255), qRgba(Widened(4), Widened(20), Widened(9), 255),
            qRgba(Widened(31), Widened(31), Widened(31), 0),
            qRgba(Widened(1), Widened(12), Widened(30), 255)};
}

// 140 × 3 pixels: short runs and single pixels on the left, then runs longer
// than a packet holds that carry on from one row into the next.
constexpr int kWidth = 140, kHeight = 3;
std::vector<QRgb> Picture(bool grey) {
    const std::vector<QRgb> palette = Palette(grey);
    const int pattern[kHeight][7] = {
        {0, 0, 0, 1, 2, 3, 3}, {3, 3, 1, 1, 0, 2, 2}, {2, 1, 0, 3, 3, 3, 3}};
    std::vector<QRgb> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(palette[std::size_t(x < 7 ? pattern[y][x] : y % 2 ? 1 : 3)]);
    return pixels;
}

// The picture's pixels as decoded, row by row.
std::vector<QRgb> Pixels(const QImage& image) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

// What the pixels must decode to: as written, the colour under alpha 0 too,
// or opaque.
std::vector<QRgb> Expected(const std::vector<QRgb>& pixels, bool alpha) {
    std::vector<QRgb> expected;
    for (const QRgb pixel : pixels) expected.push_back(alpha ? pixel : pixel | 0xFF000000u);
    return expected;
}

struct Layout {
    const char* name;
    TgaLayout tga;
    bool alpha;  // the decoded picture has it
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class TgaLayouts : public testing::TestWithParam<Layout> {};

// Every layout, plain and run-length, stored from each corner, with and
// without the TGA 2.0 footer.
TEST_P(TgaLayouts, DecodeToThePixelsWritten) {
    const bool grey = GetParam().tga.imageType == 3;
    const std::vector<QRgb> pixels = Picture(grey);
    for (const bool runLength : {false, true})
        for (const bool topDown : {false, true})
            for (const bool rightToLeft : {false, true})
                for (const bool footer : {false, true}) {
                    TgaLayout tga = GetParam().tga;
                    tga.imageType += runLength ? 8 : 0;
                    tga.topDown = topDown;
                    tga.rightToLeft = rightToLeft;
                    tga.footer = footer;
                    SCOPED_TRACE(testing::Message()
                                 << "run-length " << runLength << ", top-down " << topDown
                                 << ", right-to-left " << rightToLeft << ", footer " << footer);
                    const std::string bytes = Tga(tga, kWidth, kHeight, pixels);
                    ASSERT_TRUE(platform::picture::LooksLikeTga(bytes));
                    EXPECT_EQ(platform::picture::HasTgaFooter(bytes), footer);
                    EXPECT_EQ(platform::picture::TgaPictureSize(bytes), QSize(kWidth, kHeight));
                    const QImage image = platform::picture::DecodeTga(bytes);
                    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
                    EXPECT_EQ(image.format(),
                              GetParam().alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
                    EXPECT_EQ(Pixels(image), Expected(pixels, GetParam().alpha));
                }
}

INSTANTIATE_TEST_SUITE_P(
    EveryTypeAndDepth, TgaLayouts,
    testing::Values(Layout{"TrueColour15", {2, 15}, false}, Layout{"TrueColour16", {2, 16}, false},
                    Layout{"TrueColour16Alpha", {2, 16, 0, 0, 1}, true},
                    Layout{"TrueColour24", {2, 24}, false}, Layout{"TrueColour32", {2, 32}, false},
                    Layout{"TrueColour32Alpha", {2, 32, 0, 0, 8}, true},
                    Layout{"Grey8", {3, 8}, false}, Layout{"Grey16", {3, 16}, false},
                    Layout{"GreyAlpha16", {3, 16, 0, 0, 8}, true},
                    Layout{"Mapped8Of15", {1, 8, 15}, false},
                    Layout{"Mapped8Of16AlphaFrom3", {1, 8, 16, 3, 1}, true},
                    Layout{"Mapped8Of24", {1, 8, 24}, false},
                    Layout{"Mapped8Of32AlphaFrom252", {1, 8, 32, 252, 8}, true},
                    Layout{"Mapped16Of24From1000", {1, 16, 24, 1000}, false}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// The attribute bits are alpha when the descriptor counts them, unless the
// extension area of a TGA 2.0 file says they hold none.
TEST(TgaAlpha, TheDescriptorAndTheExtensionAreaDecide) {
    const std::vector<QRgb> pixels = {qRgba(200, 100, 50, 128), qRgba(10, 20, 30, 0),
                                      qRgba(1, 2, 3, 255), qRgba(90, 80, 70, 64)};
    struct Case {
        const char* name;
        int alphaBits;
        bool footer;
        int attributesType;
        bool alpha;
    };
    for (const Case& c : {Case{"counted", 8, false, -1, true},
                          Case{"counted, footer without extension", 8, true, -1, true},
                          Case{"counted, extension says alpha", 8, true, 3, true},
                          Case{"counted, extension says none", 8, true, 0, false},
                          Case{"counted, extension says ignore", 8, true, 1, false},
                          Case{"counted, extension says keep undefined", 8, true, 2, false},
                          Case{"not counted", 0, false, -1, false},
                          Case{"not counted, extension says alpha", 0, true, 3, false}}) {
        SCOPED_TRACE(c.name);
        for (const int type : {2, 10, 1}) {
            const std::string bytes = Tga({type, type == 1 ? 8 : 32, 32, 0, c.alphaBits, false,
                                           true, c.footer, c.attributesType},
                                          2, 2, pixels);
            const QImage image = platform::picture::DecodeTga(bytes);
            EXPECT_EQ(image.hasAlphaChannel(), c.alpha) << "type " << type;
            EXPECT_EQ(Pixels(image), Expected(pixels, c.alpha)) << "type " << type;
        }
    }
}

TEST(TgaAlpha, PremultipliedPixelsAreKeptAsStored) {
    const std::vector<QRgb> stored = {qRgba(100, 50, 25, 128), qRgba(0, 0, 0, 0),
                                      qRgba(255, 255, 255, 255), qRgba(200, 10, 10, 64)};
    const QImage image =
        platform::picture::DecodeTga(Tga({2, 32, 0, 0, 8, false, true, true, 4}, 2, 2, stored));
    // Shown with straight alpha; the last one holds more colour than its
    // alpha allows, which is cut.
    EXPECT_EQ(Pixels(image), (std::vector<QRgb>{qUnpremultiply(stored[0]), stored[1], stored[2],
                                                qUnpremultiply(qRgba(64, 10, 10, 64))}));
}

class ImageMagickTgas : public testing::TestWithParam<const char*> {};

// Written without the footer, from the bottom up, as ImageMagick writes them.
TEST_P(ImageMagickTgas, DecodeAsImageMagickDoes) {
    const std::string name = GetParam();
    const std::string tga = DataFile(name + ".tga");
    ASSERT_FALSE(platform::picture::HasTgaFooter(tga));
    const QImage ours = platform::picture::DecodeTga(tga);
    QImage theirs;
    ASSERT_TRUE(theirs.loadFromData(QByteArray::fromStdString(DataFile(name + ".png"))));
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(Pixels(ours), Pixels(theirs.convertToFormat(ours.format())));
}

INSTANTIATE_TEST_SUITE_P(EveryTypeItWrites, ImageMagickTgas,
                         testing::Values("im_24", "im_rle32", "im_rle_mapped", "im_grey"));

// Fails with DecodeError holding `reason`; "" when it does.
std::string Refusal(const std::string& bytes, const std::string& reason) {
    try {
        const QImage image = platform::picture::DecodeTga(bytes);
        return "decoded to " + std::to_string(image.width()) + "x" + std::to_string(image.height());
    } catch (const platform::picture::DecodeError& error) {
        const std::string what = error.what();
        return what.find(reason) == std::string::npos ? "failed with \"" + what + "\"" : "";
    }
}

std::string Header(int type, int mapFirst, int mapLength, int mapBits, int width, int height,
                   int depth, unsigned descriptor = 0x20) {
    return Bytes()
        .u8(0)
        .u8(type == 1 || type == 9 ? 1 : 0)
        .u8(unsigned(type))
        .u16(unsigned(mapFirst))
        .u16(unsigned(mapLength))
        .u8(unsigned(mapBits))
        .u16(0)
        .u16(0)
        .u16(unsigned(width))
        .u16(unsigned(height))
        .u8(unsigned(depth))
        .u8(descriptor)
        .str();
}

TEST(TgaHostile, LiesFailCleanly) {
    const std::string grey = "\x10\x20\x30\x40";
    const std::string twoEntries("\0\0\0\xFF\xFF\xFF", 6);  // 24-bit black and white
    const std::string zero(1, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    for (const Case& c : {
             Case{"plain pixels cut short", Header(3, 0, 0, 0, 100, 100, 8) + grey, "cut short"},
             Case{"a run past the picture", Header(11, 0, 0, 0, 2, 2, 8) + "\x84\x10",
                  "a run-length packet past the end of the picture"},
             Case{"literals past the picture",
                  Header(11, 0, 0, 0, 2, 2, 8) + "\x01\x10\x20\x02\x30\x40\x50",
                  "a run-length packet past the end of the picture"},
             Case{"packets cut short", Header(11, 0, 0, 0, 2, 2, 8) + "\x03\x10\x20", "cut short"},
             Case{"packets of the largest picture in a few bytes",
                  Header(11, 0, 0, 0, 16384, 16384, 8) + std::string(64, '\xFF'), "cut short"},
             Case{"an index past the map", Header(1, 0, 2, 24, 2, 1, 8) + twoEntries + "\x01\x02",
                  "a colour index past the colour map"},
             Case{"an index below the map's first",
                  Header(9, 5, 2, 24, 2, 1, 8) + twoEntries + "\x81\x04",
                  "a colour index past the colour map"},
             Case{"a map of no entries", Header(1, 0, 0, 24, 1, 1, 8) + zero,
                  "a colour index past the colour map"},
             Case{"a map longer than the file", Header(1, 0, 300, 24, 1, 1, 8) + zero, "cut short"},
             Case{"65535 pixels square", Header(2, 0, 0, 0, 65535, 65535, 24),
                  "too large: 65535 \u00d7 65535"},
             Case{"no pixels", Header(2, 0, 0, 0, 0, 7, 24), "damaged (a picture of no pixels)"},
             Case{"a depth TGA has not got", Header(2, 0, 0, 0, 1, 1, 12) + zero + zero,
                  "a TGA depth (12 bits per pixel) Mosaivo does not read"},
             Case{"a colour index of 24 bits",
                  Header(1, 0, 2, 24, 1, 1, 24) + twoEntries + std::string(3, '\0'),
                  "a TGA colour index of 24 bits Mosaivo does not read"},
             Case{"interleaved rows", Header(3, 0, 0, 0, 1, 1, 8, 0x40) + zero,
                  "a TGA row interleaving Mosaivo does not read"},
             Case{"cut inside the header", Header(2, 0, 0, 0, 1, 1, 24).substr(0, 12), "cut short"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.bytes, c.reason), "");
    }
}

std::string WithMapType(std::string header, char mapType) {
    header[1] = mapType;
    return header;
}

// TGA has no magic: a header passes only with a known image type and a
// colour map that fits it.
TEST(TgaHeader, OnlyTheHeadersATgaCouldHaveLookLikeOne) {
    EXPECT_TRUE(platform::picture::LooksLikeTga(Header(2, 0, 0, 0, 4, 4, 24)));
    EXPECT_TRUE(platform::picture::LooksLikeTga(Header(9, 0, 16, 32, 4, 4, 8)));
    EXPECT_FALSE(platform::picture::LooksLikeTga(Header(0, 0, 0, 0, 4, 4, 24)));   // no image
    EXPECT_FALSE(platform::picture::LooksLikeTga(Header(32, 0, 0, 0, 4, 4, 24)));  // Huffman
    EXPECT_FALSE(platform::picture::LooksLikeTga(WithMapType(Header(2, 0, 0, 0, 4, 4, 24), 2)));
    EXPECT_FALSE(platform::picture::LooksLikeTga(WithMapType(Header(1, 0, 16, 32, 4, 4, 8), 0)));
    EXPECT_FALSE(platform::picture::LooksLikeTga(Header(1, 0, 16, 8, 4, 4, 8)));  // 8-bit entries
    EXPECT_FALSE(platform::picture::LooksLikeTga(Header(2, 0, 0, 0, 4, 4, 24).substr(0, 17)));
    EXPECT_FALSE(
        platform::picture::LooksLikeTga(Encode(QImage(2, 2, QImage::Format_RGB32), "png")));
    EXPECT_FALSE(platform::picture::LooksLikeTga(SolidBmp(2, 2, qRgb(1, 2, 3))));
    EXPECT_FALSE(platform::picture::HasTgaFooter(SolidBmp(2, 2, qRgb(1, 2, 3))));
}

}  // namespace
