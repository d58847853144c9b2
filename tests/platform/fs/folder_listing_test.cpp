// Reading a folder over raw bytes: which entries each kind lists, and how a
// folder that can't be read fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/fs/folder_listing.h"
#include "tests/support/name_lists.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::EntryKind;

// Takes the names by value and sorts that copy by bytes, compared as unsigned, so the expected
// lists are written in that order: "A.JPG" before "b.bmp", and the name starting with \xff last.
// The order in which the folder was read is not checked.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest builds a new fixture for each test, so an entry one test adds does not turn up in
// another's lists.
class fs_ReadFolderEntries : public testing::Test {
  protected:
    void SetUp() override {
        folder.write("b.bmp", "b");
        folder.write("A.JPG", "a");
        folder.write("\xff\xfe.bmp", "raw");  // not valid UTF-8
        folder.write(".hidden.bmp", "h");
        folder.makeFolder("sub");
        folder.makeFolder(".git");
        ASSERT_EQ(symlink(folder.file("b.bmp").c_str(), folder.file("link.bmp").c_str()), 0);
        ASSERT_EQ(symlink(folder.file("sub").c_str(), folder.file("sublink").c_str()), 0);
        // symlink() does not need its target to exist. The path /nowhere must be absent on the
        // machine running the test, or the link would no longer dangle.
        ASSERT_EQ(symlink("/nowhere", folder.file("dangling.bmp").c_str()), 0);
    }

    testsupport::TempFolder folder;
};

TEST_F(fs_ReadFolderEntries, FilesAreRegularOnesAndLinksToThemWithoutHiddenOnes) {
    EXPECT_EQ(Sorted(testsupport::Strings(platform::ReadFolderEntries(folder.path()).files)),
              (std::vector<std::string>{"A.JPG", "b.bmp", "link.bmp", "\xff\xfe.bmp"}));
}

TEST_F(fs_ReadFolderEntries, FoldersAreSubfoldersWithoutHiddenOnes) {
    EXPECT_EQ(Sorted(platform::ReadFolderEntries(folder.path()).folders),
              (std::vector<std::string>{"sub", "sublink"}));
}

TEST_F(fs_ReadFolderEntries, MasksKeepTheFilesTheyMatchAndEveryFolder) {
    // This name contains ".jpg" but does not end in it, so the mask does not match it, and it must
    // be listed all the same.
    folder.makeFolder("textures.jpg.d");
    const platform::FileMasks masks("*.jpg");
    const platform::FolderEntries entries = platform::ReadFolderEntries(folder.path(), &masks);
    EXPECT_EQ(testsupport::Strings(entries.files), (std::vector<std::string>{"A.JPG"}));
    EXPECT_EQ(Sorted(entries.folders),
              (std::vector<std::string>{"sub", "sublink", "textures.jpg.d"}));
}

TEST_F(fs_ReadFolderEntries, EachNameLookedUpIsWhatTheListingWouldCountItAs) {
    const std::vector<platform::EntryNow> entries = platform::LookUpEntries(
        folder.path(),
        {"b.bmp", "link.bmp", "sub", "sublink", "dangling.bmp", ".hidden.bmp", "gone.bmp"});
    // Seven names asked for give seven lines, and any kind but the two named reads "none". The
    // file .hidden.bmp exists, yet counts as none because the listing leaves it out; gone.bmp was
    // never created.
    std::vector<std::string> seen;
    for (const platform::EntryNow& entry : entries)
        seen.push_back(entry.name + (entry.kind == EntryKind::RegularFile ? " file"
                                     : entry.kind == EntryKind::Folder    ? " folder"
                                                                          : " none"));
    EXPECT_EQ(Sorted(seen), (std::vector<std::string>{
                                ".hidden.bmp none", "b.bmp file", "dangling.bmp none",
                                "gone.bmp none", "link.bmp file", "sub folder", "sublink folder"}));
}

TEST_F(fs_ReadFolderEntries, AMissingFolderFailsNamingIt) {
    const std::string missing = folder.file("missing");
    try {
        // FAIL() returns from the test, so a call that throws nothing ends there as a failure.
        platform::ReadFolderEntries(missing);
        FAIL() << "no failure";
    } catch (const platform::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find(missing), std::string::npos) << failure.what();
    }
}

}  // namespace
