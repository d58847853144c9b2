// The shell's delete operation: into the trash with undo, removed without.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/trash/file_operation.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SHFILEOPSTRUCT;
using testsupport::ReadFileBytes;
using trashtest::Entries;
using trashtest::Exists;

class trash_FileOperation : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    std::vector<QString> messages;

    // Runs FO_DELETE on the names (joined into a double-NUL-ended list).
    platform::FileOperationResult Run(const std::vector<std::string>& paths, uint16_t flags,
                                      unsigned operation = 3) {
        std::string list;
        for (const std::string& path : paths) list += path + '\0';
        list += '\0';
        SHFILEOPSTRUCT request{};
        request.wFunc = operation;
        request.pFrom = list.c_str();
        request.fFlags = flags;
        return platform::SHFileOperationA(&request, trashtest::RecordMessages(messages));
    }
    int Delete(const std::vector<std::string>& paths, uint16_t flags, unsigned operation = 3) {
        return Run(paths, flags, operation).error;
    }
};

constexpr uint16_t kRecycle = platform::FOF_ALLOWUNDO | platform::FOF_NOCONFIRMATION;

TEST_F(trash_FileOperation, AllowUndoMovesEveryNameToTheTrash) {
    const std::string a = work.write("a.bmp", "a");
    const std::string b = work.write("b.gif", "b");

    EXPECT_EQ(Delete({a, b}, kRecycle), 0);

    EXPECT_FALSE(Exists(a) || Exists(b));
    EXPECT_EQ(Entries(home.trashFolder() + "/files"), (std::vector<std::string>{"a.bmp", "b.gif"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(trash_FileOperation, WithoutConfirmationFlagStillAsksNothing) {
    const std::string a = work.write("a.bmp", "a");
    EXPECT_EQ(Delete({a}, platform::FOF_ALLOWUNDO), 0);
    EXPECT_EQ(Entries(home.trashFolder() + "/files"), std::vector<std::string>{"a.bmp"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(trash_FileOperation, WithoutAllowUndoFilesAreRemovedAndLinksNotFollowed) {
    const std::string file = work.write("a.bmp", "a");
    const std::string target = work.write("target.bmp", "target");
    const std::string link = work.file("link.bmp");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    EXPECT_EQ(Delete({file, link}, platform::FOF_NOCONFIRMATION), 0);

    EXPECT_FALSE(Exists(file) || Exists(link));
    EXPECT_EQ(ReadFileBytes(target), "target");
    EXPECT_TRUE(Entries(home.trashFolder() + "/files").empty());
}

TEST_F(trash_FileOperation, TheResultHoldsTheEntryOfEachFileTheTrashTook) {
    const std::string a = work.write("a.bmp", "a");
    const std::string b = work.write("b.gif", "b");

    const platform::FileOperationResult result = Run({a, work.file("missing.bmp"), b}, kRecycle);

    EXPECT_NE(result.error, 0);
    ASSERT_EQ(result.trashed.size(), 2u);
    EXPECT_EQ(result.trashed[0].entryName, "a.bmp");
    EXPECT_EQ(result.trashed[1].entryName, "b.gif");
    EXPECT_EQ(result.trashed[1].trashFolder, home.trashFolder());
    EXPECT_TRUE(Run({work.write("c.bmp", "c")}, platform::FOF_NOCONFIRMATION).trashed.empty())
        << "a file removed outright has no entry";
}

TEST_F(trash_FileOperation, AFailedNameIsReportedAndTheOthersStillHandled) {
    for (const uint16_t flags : {kRecycle, platform::FOF_NOCONFIRMATION}) {
        messages.clear();
        const std::string missing = work.file("missing.bmp");
        const std::string present = work.write("present.bmp", "p");

        EXPECT_NE(Delete({missing, present}, flags), 0) << flags;

        EXPECT_FALSE(Exists(present)) << flags;
        ASSERT_EQ(messages.size(), 1u) << flags;
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(missing))) << flags;
        EXPECT_TRUE(messages[0].contains("No such file")) << messages[0].toStdString();
    }
}

TEST_F(trash_FileOperation, OnlyDeletionOfAListedFileIsOffered) {
    const std::string a = work.write("a.bmp", "a");
    for (const unsigned operation : {1u, 2u, 4u}) EXPECT_NE(Delete({a}, kRecycle, operation), 0);
    EXPECT_NE(Delete({}, kRecycle), 0);
    EXPECT_EQ(ReadFileBytes(a), "a");
    EXPECT_TRUE(messages.empty());
}

}  // namespace
