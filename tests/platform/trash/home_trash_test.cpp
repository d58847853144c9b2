// Moving files into the home trash on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "platform/trash/trash.h"
#include "platform/trash/trash_info.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::MoveToTrash;
using platform::TrashResult;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using trashtest::Canonical;
using trashtest::Entries;
using trashtest::Exists;
using trashtest::InfoText;

// The info file expected for a file whose canonical, encoded path is given,
// trashed between `before` and now.
void ExpectInfo(const TrashResult& result, const std::string& encodedPath, std::time_t before) {
    const std::string text = InfoText(result);
    const std::string head = "[Trash Info]\nPath=" + encodedPath + "\nDeletionDate=";
    const std::string date = text.substr(std::min(head.size(), text.size()));
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(date == platform::DeletionDateText(before) + "\n" ||
                date == platform::DeletionDateText(std::time(nullptr)) + "\n")
        << date;
}

class trash_HomeTrash : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    TempFolder work;
    std::string folder = Canonical(work.path());

    void SetUp() override {
        // The expected Path= lines below spell the folder out unencoded.
        if (platform::PercentEncodePath(folder) != folder)
            GTEST_SKIP() << "the temporary folder's path needs encoding: " << folder;
    }
};

struct NameCase {
    std::string name;
    std::string encoded;
};

void PrintTo(const NameCase& testCase, std::ostream* out) { *out << testCase.name; }

class trash_HomeTrashNames : public trash_HomeTrash,
                             public testing::WithParamInterface<NameCase> {};

TEST_P(trash_HomeTrashNames, FileMovesWithItsBytesAndAnExactRecord) {
    const std::string path = work.write(GetParam().name, "texture bytes");
    const std::time_t before = std::time(nullptr);

    const TrashResult result = MoveToTrash(path);

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_EQ(result.trashFolder, home.trashFolder());
    EXPECT_EQ(result.entryName, GetParam().name);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ReadFileBytes(home.trashFolder() + "/files/" + GetParam().name), "texture bytes");
    ExpectInfo(result, folder + "/" + GetParam().encoded, before);
}

INSTANTIATE_TEST_SUITE_P(Names, trash_HomeTrashNames,
                         testing::Values(NameCase{"a b.bmp", "a%20b.bmp"},
                                         NameCase{"100%.bmp", "100%25.bmp"},
                                         NameCase{"#1.bmp", "%231.bmp"},
                                         NameCase{"line\nbreak.bmp", "line%0Abreak.bmp"},
                                         NameCase{"caf\xE9.bmp", "caf%E9.bmp"}));

TEST_F(trash_HomeTrash, TrashFoldersArePrivate) {
    ASSERT_TRUE(MoveToTrash(work.write("a.bmp", "a")).trashed);
    for (const char* sub : {"", "/files", "/info"}) {
        struct stat info {};
        ASSERT_EQ(stat((home.trashFolder() + sub).c_str(), &info), 0) << sub;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << sub;
    }
}

TEST_F(trash_HomeTrash, SameNameFromTwoFoldersKeepsBoth) {
    const std::string first = work.write("one/stone.bmp", "first");
    const std::string second = work.write("two/stone.bmp", "second");
    const std::time_t before = std::time(nullptr);

    const TrashResult a = MoveToTrash(first);
    const TrashResult b = MoveToTrash(second);

    ASSERT_TRUE(a.trashed && b.trashed) << a.error << b.error;
    EXPECT_EQ(a.entryName, "stone.bmp");
    EXPECT_EQ(b.entryName, "stone.2.bmp");
    EXPECT_EQ(ReadFileBytes(home.trashFolder() + "/files/stone.bmp"), "first");
    EXPECT_EQ(ReadFileBytes(home.trashFolder() + "/files/stone.2.bmp"), "second");
    ExpectInfo(a, folder + "/one/stone.bmp", before);
    ExpectInfo(b, folder + "/two/stone.bmp", before);
}

TEST_F(trash_HomeTrash, AFileLeftInFilesWithoutRecordIsNotOverwritten) {
    ASSERT_TRUE(MoveToTrash(work.write("x.bmp", "x")).trashed);
    ASSERT_EQ(unlink((home.trashFolder() + "/info/x.bmp.trashinfo").c_str()), 0);

    const TrashResult result = MoveToTrash(work.write("x.bmp", "new"));

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_EQ(result.entryName, "x.2.bmp");
    EXPECT_EQ(ReadFileBytes(home.trashFolder() + "/files/x.bmp"), "x");
    EXPECT_EQ(Entries(home.trashFolder() + "/info"), std::vector<std::string>{"x.2.bmp.trashinfo"});
}

TEST_F(trash_HomeTrash, LongestNameIsKeptUnderAShortenedOne) {
    const std::string name = std::string(NAME_MAX - 4, 'n') + ".bmp";
    const std::string path = work.write(name, "long");
    const std::time_t before = std::time(nullptr);

    const TrashResult result = MoveToTrash(path);

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_LT(result.entryName.size(), name.size());
    EXPECT_TRUE(result.entryName.ends_with(".bmp"));
    EXPECT_EQ(ReadFileBytes(home.trashFolder() + "/files/" + result.entryName), "long");
    ExpectInfo(result, folder + "/" + name, before);
}

TEST_F(trash_HomeTrash, SymlinkGoesAsTheLinkItself) {
    const std::string target = work.write("target.bmp", "target");
    const std::string link = work.file("link.bmp");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    const TrashResult result = MoveToTrash(link);

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_FALSE(Exists(link));
    EXPECT_EQ(ReadFileBytes(target), "target");
    char stored[PATH_MAX] = {};
    const std::string entry = home.trashFolder() + "/files/link.bmp";
    ASSERT_GT(readlink(entry.c_str(), stored, sizeof stored - 1), 0);
    EXPECT_EQ(std::string(stored), target);
    ExpectInfo(result, folder + "/link.bmp", std::time(nullptr));
}

TEST_F(trash_HomeTrash, RelativePathIsRecordedAbsolute) {
    work.write("rel.bmp", "r");
    const std::string previous = Canonical(".");
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    const TrashResult result = MoveToTrash("rel.bmp");
    ASSERT_EQ(chdir(previous.c_str()), 0);

    ASSERT_TRUE(result.trashed) << result.error;
    ExpectInfo(result, folder + "/rel.bmp", std::time(nullptr) - 1);
}

struct RefusalCase {
    std::string label;
    std::string path;    // relative to the work folder
    std::string reason;  // part of the error text
};

void PrintTo(const RefusalCase& testCase, std::ostream* out) { *out << testCase.label; }

class trash_HomeTrashRefusals : public trash_HomeTrash,
                                public testing::WithParamInterface<RefusalCase> {};

TEST_P(trash_HomeTrashRefusals, NothingMovesAndNoRecordIsLeft) {
    work.makeFolder("folder");
    const std::string path = work.file(GetParam().path);

    const TrashResult result = MoveToTrash(path);

    EXPECT_FALSE(result.trashed);
    EXPECT_NE(result.error.find("\"" + path + "\""), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
    EXPECT_TRUE(Entries(home.trashFolder() + "/info").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, trash_HomeTrashRefusals,
                         testing::Values(RefusalCase{"Missing", "gone.bmp", "No such file"},
                                         RefusalCase{"Folder", "folder", "is a folder"},
                                         RefusalCase{"NoName", "folder/", "does not name a file"}),
                         [](const auto& info) { return info.param.label; });

TEST_F(trash_HomeTrash, HomeTrashThatCannotBeCreatedLeavesTheFile) {
    const std::string blocker = work.write("blocker", "a file where a folder must go");
    trashtest::ScopedEnv dataHome("XDG_DATA_HOME", blocker + "/data");
    const std::string path = work.write("keep.bmp", "keep");

    const TrashResult result = MoveToTrash(path);

    EXPECT_FALSE(result.trashed);
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("Not a directory"), std::string::npos) << result.error;
    EXPECT_EQ(ReadFileBytes(path), "keep");
}

}  // namespace
