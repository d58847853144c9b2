// Windows metafiles, rendered by the helper program, which the loader does not trust.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "platform/core/failure.h"
#include "platform/picture/load_picture.h"
#include "platform/picture/wmf_helper.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

class Metafile : public testing::Test {
  protected:
    void SetUp() override { platform::SetWmfHelperPath(MOSAIVO_BINARY_DIR "/mosaivo-wmf-render"); }
    void TearDown() override {
        platform::SetWmfHelperPath({});
        platform::SetWmfHelperTimeout(10s);
    }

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
    EXPECT_NE(failureOf("cut.wmf", cut).find("damaged Windows metafile"), std::string::npos);
    std::string garbage = picturetest::RedRectangleWmf(1440, 720, 1440);
    garbage.replace(40, std::string::npos, std::string(64, '\xEE'));
    EXPECT_NE(failureOf("garbage.wmf", garbage).find("damaged Windows metafile"),
              std::string::npos);
}

struct HelperCase {
    const char* name;
    const char* script;  // body of a shell script standing in for the helper
    const char* reason;
};

class MisbehavingHelper : public Metafile, public testing::WithParamInterface<HelperCase> {};

TEST_P(MisbehavingHelper, IsACleanFailure) {
    const std::string helper =
        folder_.write("helper.sh", std::string("#!/bin/sh\ncat >/dev/null\n") + GetParam().script);
    ASSERT_EQ(chmod(helper.c_str(), 0700), 0);
    platform::SetWmfHelperPath(helper);
    platform::SetWmfHelperTimeout(300ms);
    const std::string message = failureOf("x.wmf", picturetest::RedRectangleWmf(1440, 720, 1440));
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
}

// A 1 × 1 answer in the helper's format: "WMR1", width, height, one red pixel.
#define ONE_PIXEL "WMR1\\001\\000\\000\\000\\001\\000\\000\\000\\000\\000\\377\\377"

INSTANTIATE_TEST_SUITE_P(
    Helper, MisbehavingHelper,
    testing::Values(HelperCase{"crashes", "kill -SEGV $$\n", "crashed"},
                    HelperCase{"hangs", "sleep 30\n", "took too long"},
                    HelperCase{"closes_output_and_hangs", "exec >&-\nsleep 30\n", "took too long"},
                    HelperCase{"refuses", "exit 1\n", "damaged Windows metafile"},
                    HelperCase{"writes_garbage", "echo garbage\n", "unusable answer"},
                    HelperCase{"claims_a_huge_size",
                               "printf 'WMR1\\040\\116\\000\\000\\040\\116\\000\\000'\n",
                               "unusable answer"},
                    HelperCase{"stops_short",
                               "printf 'WMR1\\002\\000\\000\\000\\001\\000\\000\\000ab'\n",
                               "unusable answer"},
                    HelperCase{"says_too_much", "printf '" ONE_PIXEL "extra'\n", "unusable answer"},
                    HelperCase{"fails_after_answering", "printf '" ONE_PIXEL "'\nexit 3\n",
                               "damaged Windows metafile"}),
    [](const testing::TestParamInfo<HelperCase>& info) { return info.param.name; });

TEST_F(Metafile, AWellBehavedHelperAnswerIsShown) {
    const std::string helper =
        folder_.write("helper.sh", "#!/bin/sh\ncat >/dev/null\nprintf '" ONE_PIXEL "'\n");
    ASSERT_EQ(chmod(helper.c_str(), 0700), 0);
    platform::SetWmfHelperPath(helper);
    const QImage image = platform::LoadPicture(
        folder_.write("x.wmf", picturetest::RedRectangleWmf(1440, 720, 1440)));
    ASSERT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(Metafile, AMissingHelperIsAFailure) {
    platform::SetWmfHelperPath(folder_.file("no-such-helper"));
    EXPECT_NE(
        failureOf("x.wmf", picturetest::RedRectangleWmf(1440, 720, 1440)).find("could not run"),
        std::string::npos);
}

}  // namespace
