// Windows metafiles, rendered by libwmf in the decoder helper.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/failure.h"
#include "platform/picture/load_picture.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

class Metafile : public testing::Test {
  protected:
    std::string failureOf(const std::string& name, const std::string& bytes) {
        try {
            platform::LoadPicture(folder_.write(name, bytes));
        } catch (const platform::Failure& failure) {
            return failure.what();
        }
        return "loaded";
    }

    testsupport::TempFolder folder_;
};

TEST_F(Metafile, PlaceableOneTakesItsSizeAt96Dpi) {
    // 1440 × 720 units at 1440 units per inch: 1 × 0.5 inch.
    const QImage image = platform::LoadPicture(
        folder_.write("box.wmf", picturetest::RedRectangleWmf(1440, 720, 1440)));
    ASSERT_EQ(image.size(), QSize(96, 48));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(48, 24), qRgb(255, 0, 0));
}

// Drawing 268 million pixels takes seconds; the helper's limits grow with the
// declared size, so the largest picture renders on a slow machine too.
TEST_F(Metafile, TheLargestOneRenders) {
    const QImage image = platform::LoadPicture(
        folder_.write("largest.wmf", picturetest::RedRectangleWmf(16384, 16384, 96)));
    ASSERT_EQ(image.size(), QSize(16384, 16384));
    EXPECT_EQ(image.pixel(16000, 16000), qRgb(255, 0, 0));
}

TEST_F(Metafile, StandardOneWithoutPlaceableHeaderLoads) {
    const std::string placeable = picturetest::RedRectangleWmf(200, 100, 1440);
    const QImage image = platform::LoadPicture(folder_.write("plain.wmf", placeable.substr(22)));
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

}  // namespace
