// The loader tells formats from content, keeps within its size limit and
// reads only regular files through their raw byte paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <string>

#include "platform/core/byte_path.h"
#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/shared/picture_limits.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using picturetest::IconEntry;

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);

// Loading must fail with a message naming the file and holding the reason.
void ExpectFailure(const std::string& path, const std::string& reason) {
    try {
        platform::picture::LoadPicture(path);
        ADD_FAILURE() << "loaded " << path;
    } catch (const platform::Failure& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find(platform::DisplayText(path).toStdString()), std::string::npos)
            << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
}

QImage Solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct Sample {
    const char* name;
    std::string bytes;
    QSize size;
    QRgb colour;
};

void PrintTo(const Sample& testCase, std::ostream* out) { *out << testCase.name; }

class Formats : public testing::TestWithParam<Sample> {};

TEST_P(Formats, LoadByContentWhateverTheName) {
    testsupport::TempFolder folder;
    const QImage image =
        platform::picture::LoadPicture(folder.write(GetParam().name, GetParam().bytes));
    ASSERT_EQ(image.size(), GetParam().size);
    EXPECT_TRUE(image.format() == QImage::Format_RGB32 ||
                image.format() == QImage::Format_ARGB32_Premultiplied)
        << image.format();
    const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(qRed(middle), qRed(GetParam().colour), 8);
    EXPECT_NEAR(qGreen(middle), qGreen(GetParam().colour), 8);
    EXPECT_NEAR(qBlue(middle), qBlue(GetParam().colour), 8);
}

std::string Headerless(const std::string& bmp) { return bmp.substr(14); }

INSTANTIATE_TEST_SUITE_P(
    Picture, Formats,
    testing::Values(
        Sample{"stone.bmp", picturetest::SolidBmp(5, 3, kRed), {5, 3}, kRed},
        Sample{"full.dib", picturetest::SolidBmp(4, 2, kGreen), {4, 2}, kGreen},
        Sample{"bare.dib", Headerless(picturetest::SolidBmp(3, 7, kBlue)), {3, 7}, kBlue},
        Sample{"png.bmp", picturetest::Encode(Solid(6, 4, kBlue), "png"), {6, 4}, kBlue},
        Sample{"photo.jpg", picturetest::Encode(Solid(16, 8, kRed), "jpg"), {16, 8}, kRed},
        Sample{"first.gif", picturetest::SolidFramesGif(3, 2, {kGreen, kBlue}), {3, 2}, kGreen},
        Sample{"old.tga", picturetest::SolidTga(4, 3, kGreen), {4, 3}, kGreen},
        Sample{"tiff.tif", picturetest::Encode(Solid(2, 9, kGreen), "tiff"), {2, 9}, kGreen},
        Sample{"largest.ico",
               picturetest::Icon({{16, kRed, false}, {48, kBlue, true}, {32, kGreen, false}}),
               {48, 48},
               kBlue},
        Sample{"bitmaps.ico",
               picturetest::Icon({{32, kGreen, false}, {16, kRed, false}}),
               {32, 32},
               kGreen},
        Sample{"name\xff\xfe.png", picturetest::Encode(Solid(2, 2, kRed), "png"), {2, 2}, kRed}),
    [](const testing::TestParamInfo<Sample>& info) { return std::to_string(info.index); });

TEST(PictureAlpha, KeepsTransparencyPremultiplied) {
    QImage half(2, 2, QImage::Format_ARGB32);
    half.fill(qRgba(255, 0, 0, 128));
    testsupport::TempFolder folder;
    const QImage image =
        platform::picture::LoadPicture(folder.write("glass.png", picturetest::Encode(half, "png")));
    const QRgb pixel = reinterpret_cast<const QRgb*>(image.constScanLine(0))[0];
    EXPECT_EQ(qAlpha(pixel), 128);
    EXPECT_EQ(qRed(pixel), 128);  // premultiplied
}

// The preview shares an opaque picture instead of copying it; that needs RGB32.
TEST(PictureAlpha, OpaquePicturesComeOutAsRgb32) {
    testsupport::TempFolder folder;
    for (const auto& [name, bytes] :
         {std::pair{"stone.bmp", picturetest::SolidBmp(5, 3, kRed)},
          std::pair{"photo.jpg", picturetest::Encode(Solid(16, 8, kRed), "jpg")},
          std::pair{"flat.png", picturetest::Encode(Solid(2, 2, kRed), "png")}})
        EXPECT_EQ(platform::picture::LoadPicture(folder.write(name, bytes)).format(),
                  QImage::Format_RGB32)
            << name;
}

TEST(PictureSize, LoadsTheLargestTexturesAndRefusesBiggerOnesUnread) {
    testsupport::TempFolder folder;
    QImage big(8192, 8192, QImage::Format_Mono);
    big.fill(1);
    EXPECT_EQ(
        platform::picture::LoadPicture(folder.write("big.png", picturetest::Encode(big, "png")))
            .size(),
        QSize(8192, 8192));

    const std::string huge = picturetest::PngClaiming(20000, 20000);
    ASSERT_LT(huge.size(), 1000u);
    ExpectFailure(folder.write("huge.png", huge),
                  "too large: 20000 \u00d7 20000 pixels (Mosaivo shows up to 268,435,456 pixels, "
                  "as 16384 \u00d7 16384)");
    ExpectFailure(folder.write("wide.png", picturetest::PngClaiming(16385, 16384)), "too large");
    ExpectFailure(folder.write("strip.png", picturetest::PngClaiming(40000, 6711)), "too large");
}

// A sparse file: its pixels take no disk, only the memory of reading them.
std::string SparseFile(testsupport::TempFolder& folder, const char* name, const std::string& start,
                       std::size_t size) {
    const std::string path = folder.write(name, start);
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) ADD_FAILURE() << "truncate";
    return path;
}

// The largest picture stored plainly, 1 GiB of 32-bit pixels after its headers.
TEST(PictureSize, TheLargestPlainBitmapLoads) {
    constexpr std::uint32_t kSide = 16384;
    constexpr std::size_t kPixelBytes = std::size_t{kSide} * kSide * 4;
    picturetest::Bytes header;
    header.raw("BM").u32(static_cast<std::uint32_t>(54 + kPixelBytes)).u32(0).u32(54);
    header.u32(40).u32(kSide).u32(kSide).u16(1).u16(32).u32(0).u32(0);
    header.u32(2835).u32(2835).u32(0).u32(0);
    testsupport::TempFolder folder;
    const std::string path = SparseFile(folder, "largest.bmp", header.str(), 54 + kPixelBytes);
    const QImage image = platform::picture::LoadPicture(path);
    EXPECT_EQ(image.size(), QSize(kSide, kSide));
    EXPECT_EQ(image.pixel(kSide - 1, kSide - 1), qRgb(0, 0, 0));
}

TEST(PictureSize, AFileBeyondTheLimitIsRefusedUnread) {
    testsupport::TempFolder folder;
    ExpectFailure(SparseFile(folder, "vast.bmp", picturetest::SolidBmp(2, 2, kRed),
                             platform::picture::kMaxFileBytes + 1),
                  "too large: Mosaivo reads picture files up to 1040 MiB");
}

TEST(PictureFiles, WhatIsNoPictureFailsWithItsReason) {
    testsupport::TempFolder folder;
    ExpectFailure(folder.write("notes.txt", "Just some words, nothing to see.\n"),
                  "not a picture in a format Mosaivo reads");
    ExpectFailure(folder.write("empty.bmp", ""), "is empty");
    ExpectFailure(folder.makeFolder("textures.bmp"), "is a folder");
    ExpectFailure(folder.file("gone.bmp"), "No such file or directory");
    std::string cut = picturetest::Encode(Solid(64, 64, kRed), "jpg");
    cut.resize(cut.size() / 3);
    ExpectFailure(folder.write("cut.jpg", cut), "damaged");
}

TEST(PictureFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
    testsupport::TempFolder folder;
    const std::string fifo = folder.file("x.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ExpectFailure(fifo, "is not a regular file");
}

TEST(PictureFiles, AnEmptyNameGivesTheEmptyPicture) {
    EXPECT_TRUE(platform::picture::LoadPicture("").isNull());
}

}  // namespace
