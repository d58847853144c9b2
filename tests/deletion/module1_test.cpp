// Module1: the recycle-bin request and the index clamp.
#include <gtest/gtest.h>

#include <climits>

#include "deletion/module1.h"
#include "platform/forms/services.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;

TEST(module1_WithDoubleNulTerminator, EndsEveryPathInExactlyTwoNuls) {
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

TEST(module1_ClampIndex, BringsTheValueIntoRange) {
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

class module1_RecycleFile : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    std::vector<QString> messages;
    platform::ScopedOverride<platform::ServiceOverrides> hooks{
        {.beep = {}, .messageBox = trashtest::RecordMessages(messages), .doEvents = {}}};
};

TEST_F(module1_RecycleFile, RecycleSendsTheFileToTheTrash) {
    const std::string path = work.write("stone.bmp", "stone");
    int16_t recycle = -1;  // any non-zero value is true

    EXPECT_TRUE(deletion::RecycleFile(path, recycle));

    EXPECT_FALSE(trashtest::Exists(path));
    EXPECT_EQ(testsupport::ReadFileBytes(home.trashFolder() + "/files/stone.bmp"), "stone");
    EXPECT_TRUE(messages.empty());
}

TEST_F(module1_RecycleFile, WithoutRecycleTheFileIsRemoved) {
    const std::string path = work.write("stone.bmp", "stone");
    int16_t recycle = 0;

    EXPECT_TRUE(deletion::RecycleFile(path, recycle));

    EXPECT_FALSE(trashtest::Exists(path));
    EXPECT_TRUE(trashtest::Entries(home.trashFolder() + "/files").empty());
}

TEST_F(module1_RecycleFile, AFileTheShellCannotTakeGivesFalse) {
    int16_t recycle = 1;
    EXPECT_FALSE(deletion::RecycleFile(work.file("gone.bmp"), recycle));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(deletion::RecycleFile("", recycle));
}

}  // namespace
