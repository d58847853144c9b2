// The BMP suite: every good bitmap loads at its true size, every bad one fails
// cleanly, the questionable and related ones load or fail without crashing.
#include <gtest/gtest.h>

#include <QSize>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kSuiteFolder = MOSAIVO_CORPUS_DIR "/bmpsuite/";

// The suite lives beside the project, not in it; without it these cases are
// left out and BmpSuite.IsAvailable says so.
std::vector<std::string> SuiteFiles(const char* folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kSuiteFolder + folder, error))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::uint32_t Field(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes.at(at + i));
    return value;
}

// Read straight from the file header: OS/2 1.x headers hold 16-bit sides.
QSize HeaderSize(const std::string& path) {
    const std::string bytes = testsupport::ReadFileBytes(path);
    const bool core = Field(bytes, 14, 4) == 12;
    const int width = core ? int(Field(bytes, 18, 2)) : int(std::int32_t(Field(bytes, 18, 4)));
    const int height = core ? int(Field(bytes, 20, 2)) : int(std::int32_t(Field(bytes, 22, 4)));
    return QSize(width, std::abs(height));
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

class GoodBitmap : public testing::TestWithParam<std::string> {};
class BadBitmap : public testing::TestWithParam<std::string> {};
class OtherBitmap : public testing::TestWithParam<std::string> {};

TEST_P(GoodBitmap, LoadsAtItsTrueSizeWithItsColours) {
    const QImage image = platform::picture::LoadPicture(GetParam());
    ASSERT_EQ(image.size(), HeaderSize(GetParam()));
    EXPECT_TRUE(image.format() == QImage::Format_RGB32 ||
                image.format() == QImage::Format_ARGB32_Premultiplied)
        << image.format();
    // Qt's own reader shows every good bitmap; ours must give the same
    // colours, up to how narrow channels are widened (Qt shifts 5-bit ones to
    // at most 248, we scale them to the full 255).
    const QImage reference = QImage(QString::fromStdString(GetParam()))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_LE(picturetest::LargestDifference(image, reference), 7);
}

TEST_P(BadBitmap, FailsNamingTheFile) {
    try {
        platform::picture::LoadPicture(GetParam());
        FAIL() << "loaded a damaged bitmap";
    } catch (const platform::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find(GetParam()), std::string::npos);
    }
}

TEST_P(OtherBitmap, LoadsOrFailsCleanly) {
    try {
        const QImage image = platform::picture::LoadPicture(GetParam());
        EXPECT_FALSE(image.isNull());
    } catch (const platform::Failure&) {
    }
}

TEST(BmpSuite, IsAvailable) {
    if (!std::filesystem::is_directory(kSuiteFolder + "g"))
        GTEST_SKIP() << "the BMP suite is not at " << kSuiteFolder
                     << " (configure with -DMOSAIVO_CORPUS_DIR=<folder holding bmpsuite/>)";
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoodBitmap);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BadBitmap);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OtherBitmap);
INSTANTIATE_TEST_SUITE_P(Suite, GoodBitmap, testing::ValuesIn(SuiteFiles("g")), TestName);
INSTANTIATE_TEST_SUITE_P(Suite, BadBitmap, testing::ValuesIn(SuiteFiles("b")), TestName);
INSTANTIATE_TEST_SUITE_P(Questionable, OtherBitmap, testing::ValuesIn(SuiteFiles("q")), TestName);
INSTANTIATE_TEST_SUITE_P(Related, OtherBitmap, testing::ValuesIn(SuiteFiles("x")), TestName);

}  // namespace
