// The compact name list: entries kept in place through inserts and erases,
// the buffer of erased names reclaimed, and the lookup of a name's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/name_list.h"
#include "platform/fs/natural_order.h"
#include "tests/support/name_lists.h"

namespace {

TEST(fs_NameList, InsertsAndErasesKeepEveryOtherEntryAsItWas) {
    platform::NameList list;
    for (const char* name : {"b", "d", "\xff\xfe raw"}) list.push_back(name);
    list.insert(0, "a");
    list.insert(2, "c");
    list.erase(4);
    list.insert(4, "e");
    EXPECT_EQ(testsupport::Strings(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    list.keepOnly([](std::string_view name) { return name != "b" && name != "d"; });
    EXPECT_EQ(testsupport::Strings(list), (std::vector<std::string>{"a", "c", "e"}));
    list.reorder({2, 0, 1});
    EXPECT_EQ(testsupport::Strings(list), (std::vector<std::string>{"e", "a", "c"}));
}

TEST(fs_NameList, ErasingMostOfABigListReclaimsItsBytesAndKeepsTheRest) {
    platform::NameList list;
    for (int i = 0; i < 100'000; ++i) list.push_back("name" + std::to_string(i));
    // From the front, so every erase moves all the others and compaction
    // runs several times on the way down.
    for (int i = 0; i < 99'990; ++i) list.erase(0);
    std::vector<std::string> expected;
    for (int i = 99'990; i < 100'000; ++i) expected.push_back("name" + std::to_string(i));
    EXPECT_EQ(testsupport::Strings(list), expected);
    list.insert(0, "first");
    EXPECT_EQ(list[0], "first");
    EXPECT_EQ(list[10], "name99999");
}

TEST(fs_NameList, LowerBoundIsWhereANameStandsOrWouldStandInNaturalOrder) {
    platform::NameList list;
    for (const char* name : {"tex1.bmp", "Tex2.bmp", "tex10.bmp"}) list.push_back(name);
    EXPECT_EQ(list.lowerBound("tex0.bmp"), 0u);
    EXPECT_EQ(list.lowerBound("tex2.bmp"), 2u) << "Tex2 before tex2: raw bytes break the tie";
    EXPECT_EQ(list.lowerBound("Tex2.bmp"), 1u);
    EXPECT_EQ(list.lowerBound("tex9.bmp"), 2u);
    EXPECT_EQ(list.lowerBound("tex11.bmp"), 3u);
    platform::NameList same;
    for (const char* name : {"tex1.bmp", "Tex2.bmp", "tex10.bmp"}) same.push_back(name);
    EXPECT_EQ(list, same);
    same.erase(1);
    EXPECT_FALSE(list == same);
}

}  // namespace
