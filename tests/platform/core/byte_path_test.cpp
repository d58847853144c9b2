// The path helpers every area builds paths with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/byte_path.h"

namespace {

using platform::BytePath;

struct NormalizeCase {
    const char* name;
    const char* path;
    const char* normalized;
};

void PrintTo(const NormalizeCase& testCase, std::ostream* out) { *out << testCase.name; }

class core_NormalizePath : public testing::TestWithParam<NormalizeCase> {};

TEST_P(core_NormalizePath, CleansLexically) {
    EXPECT_EQ(platform::NormalizePath(GetParam().path), GetParam().normalized);
}

// A single dot is dropped and a double dot takes the component before it away: `/a/./b/../c` loses
// `.`, then `b` together with `..`, and leaves `/a/c`. At the root there is nothing to take, so
// `..` just vanishes. Dots count only when they are the whole component, which is why `..b` and
// `c.` stay, and bytes that aren't valid UTF-8 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, core_NormalizePath,
                         testing::Values(NormalizeCase{"Root", "/", "/"},
                                         NormalizeCase{"Empty", "", "/"},
                                         NormalizeCase{"Plain", "/a/b", "/a/b"},
                                         NormalizeCase{"DoubledAndTrailing", "//a///b/", "/a/b"},
                                         NormalizeCase{"Dots", "/a/./b/../c", "/a/c"},
                                         NormalizeCase{"AboveTheRoot", "/../../a", "/a"},
                                         NormalizeCase{"DotsInNames", "/a/..b/c.", "/a/..b/c."},
                                         NormalizeCase{"RawBytes", "/\xff\xfe/./x", "/\xff\xfe/x"}),
                         [](const testing::TestParamInfo<NormalizeCase>& info) {
                             // Becomes the end of the test's name, so each must be unique and hold
                             // only letters, digits and underscores.
                             return info.param.name;
                         });

TEST(core_BytePath, JoinPutsOneSeparatorBetween) {
    EXPECT_EQ(platform::JoinPath("/", "a"), "/a");
    EXPECT_EQ(platform::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(platform::JoinPath("/a/", "b"), "/a/b");
    // An empty folder acts like the root: the result is absolute.
    EXPECT_EQ(platform::JoinPath("", "b"), "/b");
}

TEST(core_BytePath, ParentAndNameSplitAtTheLastSeparator) {
    EXPECT_EQ(platform::ParentFolder("/a/b"), "/a");
    // The separator at the very start is the root itself, so it stays in the parent instead of
    // leaving an empty string.
    EXPECT_EQ(platform::ParentFolder("/a"), "/");
    EXPECT_EQ(platform::ParentFolder("/"), "/");
    EXPECT_EQ(platform::ParentFolder("bare"), ".");
    EXPECT_EQ(platform::FileNameOf("/a/b"), "b");
    EXPECT_EQ(platform::FileNameOf("/a"), "a");
    EXPECT_EQ(platform::FileNameOf("bare"), "bare");
}

TEST(core_BytePath, AtOrBelowEndsOnASeparator) {
    EXPECT_TRUE(platform::IsAtOrBelow("/a", "/a"));
    EXPECT_TRUE(platform::IsAtOrBelow("/a/b", "/a"));
    // `/a` is a prefix by characters, but the next byte is `b`, not a separator.
    EXPECT_FALSE(platform::IsAtOrBelow("/ab", "/a"));
    EXPECT_FALSE(platform::IsAtOrBelow("/", "/a"));
    EXPECT_TRUE(platform::IsAtOrBelow("/anything", "/"));
    EXPECT_FALSE(platform::IsAtOrBelow("relative", "/"));
}

TEST(core_BytePath, TheInnermostFolderWinsAndTheLastOfEqualOnes) {
    const std::vector<BytePath> folders = {"/", "/media", "/media/stick", "/mediax", "/media"};
    const auto folderOf = [](const BytePath& folder) -> std::string_view { return folder; };
    // Folders 0, 1, 2 and 4 hold this path and 2 is the longest. The next path lies in 0, 1 and 4,
    // where 1 and 4 tie and the later index wins.
    EXPECT_EQ(platform::IndexOfInnermostFolder(folders, "/media/stick/a", folderOf), 2);
    EXPECT_EQ(platform::IndexOfInnermostFolder(folders, "/media/other", folderOf), 4);
    EXPECT_EQ(platform::IndexOfInnermostFolder(folders, "/mediax/a", folderOf), 3);
    EXPECT_EQ(platform::IndexOfInnermostFolder(folders, "/home", folderOf), 0);
    EXPECT_EQ(platform::IndexOfInnermostFolder(std::vector<BytePath>{"/media"}, "/home", folderOf),
              -1);
}

}  // namespace
