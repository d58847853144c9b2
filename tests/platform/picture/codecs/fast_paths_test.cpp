// The loader's fast paths against the straightforward way: JPEG decoded by
// libjpeg straight into RGB32 against Qt's reader of the same bytes, and
// large 24-bit bitmaps decoded on several threads against each pixel read
// from the file by hand.
#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <bit>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/bmp_decoder.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/codecs/jpeg_decoder.h"
#include "platform/picture/shared/decode_error.h"
#include "tests/platform/picture/picture_fixtures.h"

namespace {

using picturetest::Bytes;

// Smooth ramps with a little noise: what textures look like to a JPEG coder.
QImage Texture(int width, int height, QImage::Format format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((x * 255 / width + (x * y) % 7) & 0xFF,
                                (y * 255 / height + (x ^ y) % 5) & 0xFF, (x + y) * 3 & 0xFF));
    return image.convertToFormat(format);
}

std::string EncodeJpeg(const QImage& image, int quality, bool progressive) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) throw std::runtime_error("cannot encode test JPEG");
    return buffer.data().toStdString();
}

QImage DecodeWithQtReader(const std::string& bytes) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

struct JpegCase {
    const char* name;
    int width, height;
    QImage::Format format;
    int quality;
    bool progressive;
};

void PrintTo(const JpegCase& testCase, std::ostream* out) { *out << testCase.name; }

class JpegFastPath : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegFastPath, GivesQtsPixelsWithinOnePerChannel) {
    const JpegCase& c = GetParam();
    const std::string jpeg =
        EncodeJpeg(Texture(c.width, c.height, c.format), c.quality, c.progressive);
    const std::optional<QImage> ours = platform::picture::DecodeJpeg(jpeg);
    ASSERT_TRUE(ours.has_value());
    const QImage theirs = DecodeWithQtReader(jpeg);
    ASSERT_EQ(ours->size(), theirs.size());
    ASSERT_EQ(ours->format(), QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < theirs.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(ours->constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
        for (int x = 0; x < theirs.width(); ++x)
            worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])),
                              std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x])), 255 - qAlpha(a[x])});
    }
    EXPECT_LE(worst, 1);
    // The loader takes the same path for a JPEG file.
    EXPECT_EQ(platform::picture::DecodePicture(QByteArray::fromStdString(jpeg), "t.jpg"), *ours);
}

INSTANTIATE_TEST_SUITE_P(
    Baseline, JpegFastPath,
    testing::Values(JpegCase{"Colour", 64, 48, QImage::Format_RGB32, 75, false},
                    JpegCase{"OddSizeColour", 37, 23, QImage::Format_RGB32, 90, false},
                    JpegCase{"BestQuality", 50, 70, QImage::Format_RGB32, 100, false},
                    JpegCase{"Grey", 33, 17, QImage::Format_Grayscale8, 80, false},
                    JpegCase{"Progressive", 45, 31, QImage::Format_RGB32, 80, true},
                    JpegCase{"OneColumn", 1, 40, QImage::Format_RGB32, 80, false},
                    // Tall enough to be decoded in bands on several threads,
                    // band edges inside rows of 16-row blocks.
                    JpegCase{"ColourInBands", 96, 1037, QImage::Format_RGB32, 75, false},
                    JpegCase{"GreyInBands", 80, 1555, QImage::Format_Grayscale8, 90, false},
                    JpegCase{"ProgressiveTall", 64, 777, QImage::Format_RGB32, 80, true}),
    [](const auto& info) { return std::string(info.param.name); });

// libjpeg's own pass over the whole stream, into RGB32 words.
QImage DecodeInOnePass(const std::string& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    QImage image(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

TEST(JpegInBands, GivesThePixelsOfOnePassWhereverTheBandsStart) {
    // Where the bands start depends on how fast each thread goes: decoded
    // again and again, they start at other rows.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        const std::string jpeg = EncodeJpeg(Texture(96, 1037, format), 75, false);
        const QImage whole = DecodeInOnePass(jpeg);
        for (int run = 0; run < 20; ++run)
            ASSERT_EQ(platform::picture::DecodeJpeg(jpeg), whole) << "run " << run;
    }
}

TEST(JpegFastPathDeclines, FilesLibjpegMustMendGoToQt) {
    const std::string good = EncodeJpeg(Texture(64, 64, QImage::Format_RGB32), 80, false);
    // Cut short: libjpeg would make up the rest; Qt's reader decides instead.
    EXPECT_FALSE(platform::picture::DecodeJpeg(good.substr(0, good.size() / 2)).has_value());
    // Also when only the last of its bands meets the cut.
    const std::string tall = EncodeJpeg(Texture(64, 2048, QImage::Format_RGB32), 80, false);
    EXPECT_FALSE(platform::picture::DecodeJpeg(tall.substr(0, tall.size() * 9 / 10)).has_value());
    EXPECT_FALSE(platform::picture::DecodeJpeg(good.substr(0, 20)).has_value());
    EXPECT_FALSE(platform::picture::DecodeJpeg("\xFF\xD8\xFF").has_value());
}

TEST(JpegFastPathDeclines, ASizeBeyondTheLimitFailsFromTheHeader) {
    std::string jpeg = EncodeJpeg(Texture(8, 8, QImage::Format_RGB32), 80, false);
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    jpeg[frame + 5] = jpeg[frame + 7] = static_cast<char>(0x50);  // 20480 × 20480
    jpeg[frame + 6] = jpeg[frame + 8] = 0;
    try {
        platform::picture::DecodeJpeg(jpeg);
        ADD_FAILURE() << "no failure";
    } catch (const platform::picture::DecodeError& error) {
        EXPECT_NE(std::string(error.what()).find("too large: 20480"), std::string::npos);
    }
}

// A 24-bit bitmap whose every byte differs from its neighbours, rows padded.
std::string PatternBmp(int width, int height, bool topDown) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    Bytes pixels;
    for (int row = 0; row < height; ++row) {
        for (int i = 0; i < width * 3; ++i) pixels.u8((row * 31 + i * 7 + i / 3) & 0xFF);
        for (int pad = width * 3; pad < rowBytes; ++pad) pixels.u8(0xAA);
    }
    Bytes file;
    file.raw("BM").u32(14 + 40 + pixels.size()).u32(0).u32(14 + 40);
    file.u32(40).u32(width).u32(topDown ? -height : height).u16(1).u16(24).u32(0);
    file.u32(pixels.size()).u32(2835).u32(2835).u32(0).u32(0);
    return file.raw(pixels.str()).str();
}

// Large enough to be split over several threads, odd in both directions; and
// narrow rows, which end before a first run of several pixels at a time.
TEST(BmpFastPath, RowsGiveEveryPixelOfTheFile) {
    for (const QSize size : {QSize(2001, 2103), QSize(1, 3), QSize(5, 2), QSize(6, 2), QSize(7, 3),
                             QSize(9, 2), QSize(10, 1)}) {
        for (const bool topDown : {false, true}) {
            const std::string bmp = PatternBmp(size.width(), size.height(), topDown);
            const QImage image = platform::picture::DecodeBmpFile(bmp);
            ASSERT_EQ(image.size(), size);
            ASSERT_EQ(image.format(), QImage::Format_RGB32);
            const auto* bytes = reinterpret_cast<const unsigned char*>(bmp.data()) + 54;
            const int rowBytes = (size.width() * 3 + 3) / 4 * 4;
            int wrong = 0;
            for (int row = 0; row < size.height(); ++row) {
                const int y = topDown ? row : size.height() - 1 - row;
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < size.width(); ++x) {
                    const unsigned char* p = bytes + row * rowBytes + x * 3;
                    wrong += line[x] != qRgb(p[2], p[1], p[0]);
                }
            }
            EXPECT_EQ(wrong, 0) << size.width() << " x " << size.height()
                                << (topDown ? " top-down" : " bottom-up");
        }
    }
}

}  // namespace
