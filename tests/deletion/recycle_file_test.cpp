// RecycleFile (the classic Module1): the recycle-bin request and the index clamp.
#include <gtest/gtest.h>

#include <climits>

#include "deletion/recycle_file.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;

TEST(recycle_file_WithDoubleNulTerminator, EndsEveryPathInExactlyTwoNuls) {
    const struct {
        std::string path;
        std::string list;
    } cases[] = {
        {"C:/tex/stone.bmp"s, "C:/tex/stone.bmp\0\0"s},
        {"C:/tex/stone.bmp\0"s, "C:/tex/stone.bmp\0\0"s},
        {"C:/tex/stone.bmp\0\0"s, "C:/tex/stone.bmp\0\0"s},
        {""s, "\0\0"s},
        {"\0"s, "\0\0"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deletion::WithDoubleNulTerminator(c.path), c.list) << c.path.size();
}

TEST(recycle_file_ClampIndex, BringsTheValueIntoRange) {
    const struct {
        int32_t value, low, high, expected;
    } cases[] = {
        {-1, 0, 10, 0}, {0, 0, 10, 0},         {10, 0, 10, 10},        {12, 0, 10, 10},
        {5, 0, 10, 5},  {INT32_MIN, 0, 10, 0}, {INT32_MAX, 0, 10, 10}, {3, 3, 3, 3},
    };
    for (const auto& c : cases) {
        int32_t value = c.value;
        deletion::ClampIndex(value, c.low, c.high);
        EXPECT_EQ(value, c.expected) << c.value << " in " << c.low << ".." << c.high;
    }
}

class recycle_file_RecycleFile : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    std::vector<QString> messages;
    platform::FailureReport report = trashtest::RecordMessages(messages);
};

TEST_F(recycle_file_RecycleFile, RecycleSendsTheFileToTheTrash) {
    const std::string path = work.write("stone.bmp", "stone");
    const platform::FileOperationResult result = deletion::RecycleFile(path, true, report);

    EXPECT_TRUE(result.succeeded());
    ASSERT_EQ(result.trashed.size(), 1u) << "the trash entry it made comes back";
    EXPECT_EQ(result.trashed[0].trashFolder, home.trashFolder());
    EXPECT_EQ(result.trashed[0].entryName, "stone.bmp");
    EXPECT_FALSE(trashtest::Exists(path));
    EXPECT_EQ(testsupport::ReadFileBytes(home.trashFolder() + "/files/stone.bmp"), "stone");
    EXPECT_TRUE(messages.empty());
}

TEST_F(recycle_file_RecycleFile, WithoutRecycleTheFileIsRemoved) {
    const std::string path = work.write("stone.bmp", "stone");
    const platform::FileOperationResult result = deletion::RecycleFile(path, false, report);

    EXPECT_TRUE(result.succeeded());
    EXPECT_TRUE(result.trashed.empty());

    EXPECT_FALSE(trashtest::Exists(path));
    EXPECT_TRUE(trashtest::Entries(home.trashFolder() + "/files").empty());
}

TEST_F(recycle_file_RecycleFile, AFileTheShellCannotTakeGivesFalse) {
    const platform::FileOperationResult gone =
        deletion::RecycleFile(work.file("gone.bmp"), true, report);
    EXPECT_FALSE(gone.succeeded());
    EXPECT_TRUE(gone.trashed.empty());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(deletion::RecycleFile("", true, report).succeeded());
}

}  // namespace
