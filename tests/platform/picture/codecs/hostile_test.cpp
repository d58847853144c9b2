// Files from folders nobody checked: cut short, with flipped bits, empty, or
// lying about their size and structure. Each one ends in a picture or a clean
// Failure, within bounded memory (a forked child whose address space may grow
// only so far) and time (the child is stopped if it stalls), and the next good
// file still loads.
#include <gtest/gtest.h>
#include <zstd.h>

#include <QByteArray>
#include <QImage>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/shared/picture_limits.h"
#include "tests/platform/picture/codecs/child_run.h"
#include "tests/platform/picture/codecs/hostile_samples.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace picturetest;

// Enough for the good samples and Qt's work buffers, far below any picture
// that claims more than the largest side shown.
constexpr std::size_t kHeadroom = std::size_t{512} << 20;
constexpr unsigned kStallSeconds = 120;

const QRgb kColour = qRgb(40, 160, 90);

// "" when decoding ends as the loader promises: a picture it can show, or a
// Failure naming the sample and holding `reason`; otherwise what went wrong.
// Damaged copies come by the thousand and are decoded here, as the helper's
// codecs would; lies about sizes and work go through the helper itself, whose
// limits they test.
enum class Decoding { InProcess, ThroughHelper };

QImage Decode(const std::string& bytes, Decoding decoding) {
    if (decoding == Decoding::InProcess)
        return platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "sample");
    const testsupport::TempFolder folder;
    return platform::picture::LoadPicture(folder.write("sample", bytes));
}

std::string Outcome(const std::string& bytes, bool mustFail, const std::string& reason,
                    Decoding decoding) {
    try {
        const QImage image = Decode(bytes, decoding);
        if (mustFail)
            return "decoded to " + std::to_string(image.width()) + "x" +
                   std::to_string(image.height());
        if (image.isNull() || !platform::picture::FitsLimit(image.width(), image.height()))
            return "gave an unshowable picture";
    } catch (const platform::Failure& failure) {
        const std::string message = failure.what();
        if (!message.starts_with("Cannot show \"") ||
            message.find("sample\": ") == std::string::npos ||
            message.find(reason) == std::string::npos)
            return "failed with \"" + message + "\"";
    }
    return {};
}

// After a hostile file, a good one still loads.
std::string GoodFileStillLoads(Decoding decoding) {
    try {
        const QImage image = Decode(SolidBmp(3, 2, kColour), decoding);
        if (image.size() == QSize(3, 2) && image.pixel(1, 1) == kColour) return {};
    } catch (const platform::Failure& failure) {
        return std::string("the next good file failed: ") + failure.what();
    }
    return "the next good file decoded wrongly";
}

// A bitmap of the BMP suite, from the copy the fuzz targets' seeds keep in
// the project, so these cases run wherever the suite itself is not at hand.
std::string SeedFile(const char* name) {
    std::ifstream in(
        std::string(MOSAIVO_SOURCE_DIR) + "/tests/fuzz/picture/corpus/picture_bmp/" + name,
        std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Hostile : public testing::Test {};

// Small good files of every format the loader reads.
struct GoodFile {
    const char* format;
    std::string bytes;
};

void PrintTo(const GoodFile& testCase, std::ostream* out) { *out << testCase.format; }

std::vector<GoodFile> GoodFiles() {
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 180));
    const std::string bmp = SolidBmp(3, 2, kColour);
    return {
        {"bmp", bmp},
        {"bmp-rle4", SeedFile("g-pal4rle.bmp")},
        {"dib", bmp.substr(14)},
        {"gif", SolidFramesGif(3, 2, {kColour, qRgb(1, 2, 3)})},
        {"png", Encode(image, "png")},
        {"jpeg", Encode(image.convertToFormat(QImage::Format_RGB32), "jpeg")},
        {"ico", Icon({{4, kColour, false}, {8, kColour, true}})},
        {"wmf", RedRectangleWmf(144, 72, 1440)},
        {"tga", SolidTga(3, 2, kColour)},
        {"tga-rle-mapped", Tga({9, 8, 32, 7, 8, false, false, true, 3}, 3, 2,
                               {kColour, kColour, qRgba(1, 2, 3, 4), kColour, 0, 0})},
        {"tiff", Encode(image, "tiff")},
        {"dds-bc1", Dds(6, 4, FourCc("DXT1"), SolidBc1Block(0xF800) + SolidBc1Block(0x07E0))},
        {"dds-bc7",
         DdsDx10(4, 4, 98, 1,
                 std::string("\x40\xFE\x01\x80\x7F\x00\xC0\x3F", 8) + std::string(8, '\x5A'))},
        {"hdr", Radiance("-Y 2 +X 8", RunLengthScanline(std::vector<Rgbe>(8, {128, 64, 32, 129})) +
                                          FlatScanline(std::vector<Rgbe>(8, {1, 2, 3, 130})))},
        {"exr", Exr(3, 2, {true, false}, std::vector<std::array<float, 3>>(6, {0.5f, 1, 2}))},
        {"psd", Psd([] {
             PsdDocument doc;
             doc.width = 5;
             doc.height = 2;
             doc.channels.assign(3, {1, 1, 1, 9, 8, 7, 7, 7, 7, 7});
             doc.runLength = true;
             return doc;
         }())},
        {"ktx2-etc1s", DataFile("basisu_etc1s.ktx2")},
        {"ktx2-uastc-zstd", DataFile("basisu_uastc_zstd.ktx2")},
        {"ktx1-bc1", Ktx1([] {
             Ktx1File file;
             file.glType = file.glFormat = 0;
             file.glInternalFormat = 0x83F1;  // RGBA_S3TC_DXT1
             file.width = 6;
             file.height = 4;
             file.levels = {{SolidBc1Block(0xF800) + SolidBc1Block(0x07E0)},
                            {SolidBc1Block(0x001F)},
                            {SolidBc1Block(0xFFFF)}};
             return file;
         }())},
    };
}

class DamagedCopies : public Hostile, public testing::WithParamInterface<GoodFile> {};

// Every truncation, including the empty file, and one flipped bit in every
// byte (a different bit each time).
TEST_P(DamagedCopies, EndInAPictureOrACleanFailure) {
    const std::string good = GetParam().bytes;
    ASSERT_FALSE(good.empty());
    ASSERT_EQ(Outcome(good, false, {}, Decoding::ThroughHelper), "");
    const std::string problems = RunInLimitedChild(
        [&] {
            std::ostringstream report;
            const std::string empty = Outcome({}, true, "is empty", Decoding::InProcess);
            if (!empty.empty()) report << "zero bytes: " << empty << "\n";
            for (std::size_t length = 1; length < good.size(); ++length)
                if (const std::string bad =
                        Outcome(good.substr(0, length), false, {}, Decoding::InProcess);
                    !bad.empty())
                    report << "cut to " << length << " bytes: " << bad << "\n";
            for (std::size_t at = 0; at < good.size(); ++at) {
                std::string flipped = good;
                flipped[at] = static_cast<char>(flipped[at] ^ (1 << at % 8));
                if (const std::string bad = Outcome(flipped, false, {}, Decoding::InProcess);
                    !bad.empty())
                    report << "bit " << at % 8 << " of byte " << at << " flipped: " << bad << "\n";
            }
            return report.str() + GoodFileStillLoads(Decoding::InProcess);
        },
        kHeadroom, kStallSeconds);
    EXPECT_EQ(problems, "");
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, DamagedCopies, testing::ValuesIn(GoodFiles()),
                         [](const auto& info) {
                             std::string name = info.param.format;
                             std::erase(name, '-');
                             return name;
                         });

struct Lie {
    const char* name;
    std::string bytes;
    bool mustFail;
    std::string reason;  // part of the Failure's message
};

void PrintTo(const Lie& testCase, std::ostream* out) { *out << testCase.name; }

class Lies : public Hostile, public testing::WithParamInterface<Lie> {};

TEST_P(Lies, EndCleanlyAndLeaveTheLoaderSound) {
    const std::string problems = RunInLimitedChild(
        [&] {
            const std::string bad = Outcome(GetParam().bytes, GetParam().mustFail,
                                            GetParam().reason, Decoding::ThroughHelper);
            return (bad.empty() ? "" : bad + "\n") + GoodFileStillLoads(Decoding::ThroughHelper);
        },
        kHeadroom, kStallSeconds);
    EXPECT_EQ(problems, "");
}

// A million rectangles, each filling the whole of a large picture: far more
// work than the helper is given time for.
std::string EndlessWmf() {
    std::string records = WmfRecord(0x020B, {0, 0}) + WmfRecord(0x020C, {4096, 4096});
    records += std::string("\7\0\0\0\xFC\x02\0\0\xFF\0\0\0\0\0", 14);  // CreateBrushIndirect
    records += WmfRecord(0x012D, {0});                                 // SelectObject
    const std::string fill = WmfRecord(0x041B, {4096, 4096, 0, 0});    // Rectangle
    records.reserve(records.size() + fill.size() * 1'000'000);
    for (int i = 0; i < 1'000'000; ++i) records += fill;
    return Wmf(4096, 4096, 96, records + WmfRecord(0, {}));
}

// An RGBA8 KTX2 file of `width` × `height` texels, its one level `level`.
std::string Ktx2Claiming(std::uint32_t width, std::uint32_t height, std::string level,
                         const std::function<void(Ktx2File&)>& change = {}) {
    Ktx2File file;
    file.width = width;
    file.height = height;
    file.levels = {std::move(level)};
    if (change) change(file);
    return Ktx2(file);
}

// A Zstandard frame of `bytes` zeros: a few hundred bytes for 64 MiB.
std::string ZstandardZeros(std::size_t bytes) {
    const std::string zeros(bytes, '\0');
    std::string frame(ZSTD_compressBound(bytes), '\0');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), zeros.data(), zeros.size(), 3));
    return frame;
}

// `bytes` with the 32-bit little-endian field at `at` set to `value`.
std::string Patched(std::string bytes, std::size_t at, std::uint32_t value) {
    const std::string field = Bytes().u32(value).str();
    bytes.replace(at, 4, field);
    return bytes;
}

std::vector<Lie> LyingFiles() {
    const std::string png = Encode(QImage(2, 2, QImage::Format_ARGB32), "png");
    const std::uint32_t pastDirectory = 6 + 16;
    // Decoding every entry of this one would take hours.
    QImage large(2048, 2048, QImage::Format_ARGB32);
    large.fill(qRgba(1, 2, 3, 4));
    const std::string largePng = Encode(large, "png");
    const std::vector<IconDirectoryEntry> manyPointingAtOne(
        65535, {0, std::uint32_t(largePng.size()), 6 + 16 * 65535});
    return {
        {"PngOf65535Squared", PngClaiming(65535, 65535), true, "too large: 65535 \u00d7 65535"},
        {"PngOfTheLargestSideWithoutPixels", PngClaiming(16384, 16384), true, "damaged"},
        {"GifScreenOf65535Squared", GifScreenClaiming(65535, 65535), true,
         "too large: 65535 \u00d7 65535"},
        {"JpegOf65500Squared", JpegClaiming(65500, 65500), true, "too large: 65500 \u00d7 65500"},
        {"TiffOf100000Squared", TiffClaiming(100000, 100000), true, "too large"},
        {"TgaOf65535Squared", TgaClaiming(65535, 65535), true, "too large: 65535 \u00d7 65535"},
        {"TgaOneColumnPastTheLimit", TgaClaiming(16385, 16384), true,
         "too large: 16385 \u00d7 16384"},
        {"TgaOfTheLargestSideInAFewPackets", TgaPacketsClaiming(16384, 16384, "\xFF\x10"), true,
         "cut short"},
        {"TgaRunPastThePicture", TgaPacketsClaiming(2, 2, "\x81\x10\x82\x20"), true,
         "a run-length packet past the end of the picture"},
        {"TgaIndexPastItsMap", TgaIndexPastItsMap(), true, "a colour index past the colour map"},
        {"BmpOf65535Squared", BmpClaiming(65535, -65535), true, "too large: 65535 \u00d7 65535"},
        // The limit counts pixels, whatever the shape.
        {"BmpStripOf20000By2", SolidBmp(20000, 2, kColour), false, ""},
        {"BmpStripOf40000By2", SolidBmp(40000, 2, kColour), false, ""},
        {"BmpOneColumnPastTheLimit", BmpClaiming(16385, 16384), true,
         "too large: 16385 \u00d7 16384"},
        {"BmpStripPastTheLimit", BmpClaiming(268'435'457, 1), true,
         "too large: 268435457 \u00d7 1"},
        {"JpegOneColumnPastTheLimit", JpegClaiming(16385, 16384), true,
         "too large: 16385 \u00d7 16384"},
        {"TiffStripPastTheLimit", TiffClaiming(300'000'000, 1), true, "too large"},
        // Thousands of scans would keep either JPEG reader busy for minutes.
        {"JpegOf500Scans", ManyScanJpeg(500, false), false, ""},
        {"JpegOf501Scans", ManyScanJpeg(501, false), true, "more than 500 progressive scans"},
        {"JpegOf20000Scans", ManyScanJpeg(20'000, false), true, "more than 500 progressive scans"},
        {"JpegForQtOf500Scans", ManyScanJpeg(500, true), false, ""},
        {"JpegForQtOf20000Scans", ManyScanJpeg(20'000, true), true,
         "more than 500 progressive scans"},
        {"RleBmpOfTheLargestSideInAFewBytes", SkippingRleBmp(16384), true,
         "too large for the memory available"},
        {"WmfOf32767InchesSquare", Wmf(32767, 32767, 1, WmfRecord(0, {})), true,
         "Windows metafile"},
        {"WmfWithAMillionFullPictureFills", EndlessWmf(), true, "took too long"},
        {"WmfRecordOfNoSize", Wmf(100, 100, 96, std::string("\0\0\0\0\x1E\0", 6)), false, ""},
        {"WmfWithoutItsEndRecord", Wmf(100, 100, 96, WmfRecord(0x001E, {})), false, ""},
        {"IconImagePastTheEnd", IconClaiming(1, {{16, 1000, 4000}}, png), true, "damaged"},
        {"IconImageLongerThanTheFile", IconClaiming(1, {{2, 100000, pastDirectory}}, png), false,
         ""},
        {"IconImagesOverlapping",
         IconClaiming(2, {{2, std::uint32_t(png.size()), 6 + 32}, {2, 40, 6 + 32 + 8}}, png), false,
         ""},
        {"IconOf65535EntriesHoldingOne",
         IconClaiming(65535, {{2, std::uint32_t(png.size()), pastDirectory}}, png), true,
         "damaged"},
        {"IconOf4096EntriesSharingOneImage", IconClaiming(4096, manyPointingAtOne, png), false, ""},
        {"DdsOf65535Squared", Dds(65535, 65535, FourCc("DXT1"), SolidBc1Block(0)), true,
         "too large: 65535 \u00d7 65535"},
        {"DdsOneColumnPastTheLimit", Dds(16385, 16384, FourCc("DXT1"), SolidBc1Block(0)), true,
         "too large: 16385 \u00d7 16384"},
        {"DdsOfNoPixels", Dds(0, 16, FourCc("DXT1"), SolidBc1Block(0)), true, "damaged"},
        {"DdsOfTheLargestSideInOneBlock", Dds(16384, 16384, FourCc("DXT5"), std::string(16, '\0')),
         true, "cut short"},
        {"DdsWithAHugeMipCount", Dds(4, 4, FourCc("DXT1"), SolidBc1Block(0), 0xFFFFFFFF), false,
         ""},
        {"DdsMasksOutsideThePixel", Dds(1, 1, {kDdsRgb, {}, 16, 0xFF0000, 0xFF00, 0xFF}, "ab"),
         true, "damaged"},
        {"HdrOf65535Squared", Radiance("-Y 65535 +X 65535", FlatScanline({{1, 2, 3, 4}})), true,
         "too large: 65535 \u00d7 65535"},
        {"HdrOneColumnPastTheLimit", Radiance("-Y 16384 +X 16385", FlatScanline({{1, 2, 3, 4}})),
         true, "too large: 16385 \u00d7 16384"},
        {"HdrRunPastItsScanline", Radiance("-Y 1 +X 8", std::string("\x02\x02\x00\x08\xFF\x01", 6)),
         true, "damaged"},
        {"HdrOfTheLargestSideInAFewRuns",
         Radiance("-Y 16384 +X 16384", RunLengthScanline(std::vector<Rgbe>(16384, {1, 2, 3, 128}))),
         true, ""},
        {"PsdOf30000Squared", Psd([] {
             PsdDocument doc;
             doc.width = doc.height = 30000;
             doc.channels.resize(3);
             doc.withImageData = false;
             return doc;
         }()),
         true, "too large: 30000 \u00d7 30000"},
        {"PsdOneColumnPastTheLimit", Psd([] {
             PsdDocument doc;
             doc.width = 16385;
             doc.height = 16384;
             doc.channels.resize(3);
             doc.withImageData = false;
             return doc;
         }()),
         true, "too large: 16385 \u00d7 16384"},
        {"PsdOfNoPixels", Psd(PsdDocument{}), true, "damaged"},
        {"ExrOneColumnPastTheLimit", ExrClaiming(16385, 16384), true,
         "too large: 16385 \u00d7 16384"},
        {"Ktx2Of65535Squared", Ktx2Claiming(65535, 65535, std::string(4, '\0')), true,
         "too large: 65535 \u00d7 65535"},
        {"Ktx2OfTheLargestSideInOneTexel", Ktx2Claiming(16384, 16384, std::string(4, '\0')), true,
         "damaged"},
        {"Ktx2OfFortyLevels",
         Ktx2Claiming(4, 4, std::string(64, '\0'),
                      [](Ktx2File& file) { file.levels.resize(40, std::string(4, '\0')); }),
         true, "damaged"},
        {"Ktx2OfFourBillionLayers",
         Ktx2Claiming(4, 4, std::string(64, '\0'),
                      [](Ktx2File& file) { file.layers = 0xFFFFFFFF; }),
         true, "damaged"},
        {"Ktx2LevelPastTheEnd", Patched(Ktx2Claiming(1, 1, std::string(4, '\0')), 80, 0x7FFFFFF0),
         true, "damaged"},
        {"Ktx2LevelInflatingFarPastItsImage",
         Ktx2Claiming(4, 4, ZstandardZeros(std::size_t{64} << 20),
                      [](Ktx2File& file) {
                          file.supercompression = 2;
                          file.inflatedBytes = {64};
                      }),
         false, ""},
        {"Ktx2ZstandardLevelOfTheLargestSideCutShort",
         Ktx2Claiming(16384, 16384, ZstandardZeros(std::size_t{1} << 20),
                      [](Ktx2File& file) {
                          file.supercompression = 2;
                          file.inflatedBytes = {std::uint64_t{1} << 30};
                      }),
         true, "damaged"},
        // Floats of the largest side: the allowance of 16 bytes a pixel is no
        // reason to believe a level that holds far less.
        {"Ktx2FloatLevelOfTheLargestSideCutShort",
         Ktx2Claiming(16384, 16384, ZstandardZeros(std::size_t{1} << 20),
                      [](Ktx2File& file) {
                          file.vkFormat = 109;  // R32G32B32A32_SFLOAT
                          file.supercompression = 2;
                          file.inflatedBytes = {std::uint64_t{16384} * 16384 * 16};
                      }),
         true, "damaged"},
        // The global data's tables said to end 20 bytes after they start.
        {"Ktx2BasisLzTablesCutShort", Patched(DataFile("basisu_etc1s.ktx2"), 72, 20 + 5 * 20 + 20),
         true, "damaged"},
        {"Ktx1ImageSizePastTheEnd",
         Patched(Ktx1([] {
                     Ktx1File file;
                     file.levels = {{std::string(4, '\0')}};
                     return file;
                 }()),
                 64, 0x7FFFFFF0),
         true, "damaged"},
        {"Ktx1OfTheLargestSideInOneBlock", Ktx1([] {
             Ktx1File file;
             file.glType = file.glFormat = 0;
             file.glInternalFormat = 0x83F0;
             file.width = file.height = 16384;
             file.levels = {{SolidBc1Block(0)}};
             return file;
         }()),
         true, "damaged"},
    };
}

INSTANTIATE_TEST_SUITE_P(Hostile, Lies, testing::ValuesIn(LyingFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
