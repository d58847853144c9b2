// Windows metafiles, rendered by libwmf in the decoder helper.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

class Metafile : public testing::Test {
  protected:
    std::string failureOf(const std::string& name, const std::string& bytes) {
        try {
            platform::picture::LoadPicture(folder_.write(name, bytes));
        } catch (const platform::Failure& failure) {
            return failure.what();
        }
        return "loaded";
    }

    testsupport::TempFolder folder_;
};

TEST_F(Metafile, PlaceableOneTakesItsSizeAt96Dpi) {
    // 1440 × 720 units at 1440 units per inch: 1 × 0.5 inch.
    const QImage image = platform::picture::LoadPicture(
        folder_.write("box.wmf", picturetest::RedRectangleWmf(1440, 720, 1440)));
    ASSERT_EQ(image.size(), QSize(96, 48));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(48, 24), qRgb(255, 0, 0));
}

// Drawing 268 million pixels takes seconds; the helper's limits grow with the
// declared size, so the largest picture renders on a slow machine too.
TEST_F(Metafile, TheLargestOneRenders) {
    const QImage image = platform::picture::LoadPicture(
        folder_.write("largest.wmf", picturetest::RedRectangleWmf(16384, 16384, 96)));
    ASSERT_EQ(image.size(), QSize(16384, 16384));
    EXPECT_EQ(image.pixel(16000, 16000), qRgb(255, 0, 0));
}

TEST_F(Metafile, StandardOneWithoutPlaceableHeaderLoads) {
    const std::string placeable = picturetest::RedRectangleWmf(200, 100, 1440);
    const QImage image =
        platform::picture::LoadPicture(folder_.write("plain.wmf", placeable.substr(22)));
    EXPECT_FALSE(image.isNull());
}

TEST_F(Metafile, DamagedOnesFailCleanly) {
    std::string cut = picturetest::RedRectangleWmf(1440, 720, 1440);
    cut.resize(30);
    std::string garbage = picturetest::RedRectangleWmf(1440, 720, 1440);
    garbage.replace(40, std::string::npos, std::string(64, '\xEE'));
    for (const auto& [name, bytes] :
         {std::pair{"cut.wmf", cut}, std::pair{"garbage.wmf", garbage}}) {
        const std::string message = failureOf(name, bytes);
        EXPECT_NE(message.find("damaged Windows metafile"), std::string::npos) << message;
    }
}

// A metafile drawing one 24-bit bitmap of `width` × `height` (a STRETCHDIB
// record) whose header says it is `headerBytes` long and which carries
// `rows` rows of pixels.
std::string BitmapWmf(std::uint32_t headerBytes, std::uint32_t width, std::uint32_t height,
                      std::uint32_t rows, int destinationSide = 50) {
    const std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    picturetest::Bytes dib;
    dib.u32(headerBytes).u32(width).u32(height).u16(1).u16(24).u32(0).u32(rowBytes * height);
    dib.u32(2835).u32(2835).u32(0).u32(0);
    dib.raw(std::string(std::size_t{rowBytes} * rows, '\x40'));
    picturetest::Bytes record;
    record.u32(static_cast<std::uint32_t>((6 + 22 + dib.size()) / 2)).u16(0x0F43);
    record.u32(0x00CC0020).u16(0);  // SRCCOPY, RGB colours
    record.u16(4).u16(4).u16(0).u16(0);
    record.u16(static_cast<unsigned>(destinationSide)).u16(static_cast<unsigned>(destinationSide));
    record.u16(0).u16(0);
    record.raw(dib.str());
    return picturetest::Wmf(50, 50, 96,
                            picturetest::WmfRecord(0x020B, {0, 0}) +
                                picturetest::WmfRecord(0x020C, {50, 50}) + record.str() +
                                picturetest::WmfRecord(0x0000, {}));
}

// libwmf decodes a bitmap as its header declares it, whatever bytes follow,
// and stretches one over a negative extent for minutes: one that is no
// bitmap, far larger than its record, or mirrored that way fails at once.
TEST_F(Metafile, BitmapsMustBeWhatTheirRecordsHold) {
    EXPECT_EQ(failureOf("four.wmf", BitmapWmf(40, 4, 4, 4)), "loaded");
    for (const auto& [name, bytes] :
         {std::pair{"no-header.wmf", BitmapWmf(0, 4, 4, 4)},
          std::pair{"huge.wmf", BitmapWmf(40, 262144, 262144, 1)},
          std::pair{"one-row-of-many.wmf", BitmapWmf(40, 2000, 2000, 1)},
          std::pair{"mirrored.wmf", BitmapWmf(40, 4, 4, 4, -50)}}) {
        const std::string message = failureOf(name, bytes);
        EXPECT_NE(message.find("damaged Windows metafile"), std::string::npos)
            << name << ": " << message;
    }
}

}  // namespace
