// Files on another file system go to that file system's own trash. Each test
// mounts a small tmpfs (needs root; skipped otherwise).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/trash/file_operation.h"
#include "platform/trash/trash.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::MoveToTrash;
using platform::TrashResult;
using testsupport::ReadFileBytes;
using trashtest::Canonical;
using trashtest::Entries;
using trashtest::Exists;
using trashtest::InfoText;

const std::string kUserTrash = ".Trash-" + std::to_string(getuid());

class trash_TopFolder : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder base;
    std::string top = Canonical(base.makeFolder("mnt"));
    trashtest::ScopedTmpfs tmpfs{top};

    void SetUp() override {
        if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.reason();
    }

    std::string write(const std::string& name, const std::string& bytes) {
        return trashtest::WriteFile(top + "/" + name, bytes);
    }
};

TEST_F(trash_TopFolder, GoesToTheUserTrashOfItsFileSystemWithARelativePath) {
    ASSERT_EQ(mkdir((top + "/sub dir").c_str(), 0755), 0);
    const std::string path = write("sub dir/stone.bmp", "stone");

    const TrashResult result = MoveToTrash(path);

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_EQ(result.trashFolder, top + "/" + kUserTrash);
    EXPECT_EQ(ReadFileBytes(result.trashFolder + "/files/stone.bmp"), "stone");
    EXPECT_TRUE(InfoText(result).starts_with("[Trash Info]\nPath=sub%20dir/stone.bmp\n"))
        << InfoText(result);
    struct stat info {};
    ASSERT_EQ(lstat(result.trashFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(Entries(home.trashFolder() + "/files").empty());
}

// What stands at $top/.Trash decides whether the shared trash is used.
struct SharedTrashCase {
    std::string label;
    std::function<void(const std::string& top)> prepare;
    std::string expectedTrash;  // relative to the top folder
};

void PrintTo(const SharedTrashCase& testCase, std::ostream* out) { *out << testCase.label; }

class trash_SharedTrash : public trash_TopFolder,
                          public testing::WithParamInterface<SharedTrashCase> {};

TEST_P(trash_SharedTrash, OnlyAStickyRealFolderIsUsed) {
    GetParam().prepare(top);
    const std::string path = write("a.bmp", "a");

    const TrashResult result = MoveToTrash(path);

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_EQ(result.trashFolder, top + "/" + GetParam().expectedTrash);
    EXPECT_TRUE(InfoText(result).starts_with("[Trash Info]\nPath=a.bmp\n"));
}

void MakeFolder(const std::string& path, mode_t mode) {
    ASSERT_EQ(mkdir(path.c_str(), mode), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, trash_SharedTrash,
    testing::Values(
        SharedTrashCase{"None", [](const std::string&) {}, kUserTrash},
        SharedTrashCase{"Sticky",
                        [](const std::string& top) { MakeFolder(top + "/.Trash", 01777); },
                        ".Trash/" + std::to_string(getuid())},
        SharedTrashCase{"NotSticky",
                        [](const std::string& top) { MakeFolder(top + "/.Trash", 0777); },
                        kUserTrash},
        SharedTrashCase{"Symlink",
                        [](const std::string& top) {
                            MakeFolder(top + "/elsewhere", 01777);
                            ASSERT_EQ(symlink("elsewhere", (top + "/.Trash").c_str()), 0);
                        },
                        kUserTrash}),
    [](const auto& info) { return info.param.label; });

// The file can't go anywhere: it stays, no record is left, and the shell
// operation fails with its own message naming the file.
class trash_Untrashable : public trash_TopFolder {
  protected:
    void ExpectRefused(const std::string& path, const std::string& reason) {
        std::vector<QString> messages;
        const std::string names = path + '\0';
        platform::SHFILEOPSTRUCT request{};
        request.wFunc = platform::FO_DELETE;
        request.pFrom = names.c_str();
        request.fFlags = platform::FOF_ALLOWUNDO | platform::FOF_NOCONFIRMATION;

        EXPECT_NE(platform::SHFileOperationA(&request, trashtest::RecordMessages(messages)).error,
                  0);

        EXPECT_EQ(ReadFileBytes(path), "keep");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(path)))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(reason)))
            << messages[0].toStdString();
        EXPECT_TRUE(Entries(top + "/" + kUserTrash + "/info").empty());
        EXPECT_TRUE(Entries(home.trashFolder() + "/info").empty());
    }
};

TEST_F(trash_Untrashable, ReadOnlyFileSystemWithoutTrash) {
    const std::string path = write("a.bmp", "keep");
    ASSERT_TRUE(tmpfs.RemountReadOnly());
    ExpectRefused(path, "Read-only file system");
    EXPECT_FALSE(Exists(top + "/" + kUserTrash));
}

TEST_F(trash_Untrashable, ReadOnlyFileSystemWithTrash) {
    const std::string path = write("a.bmp", "keep");
    MakeFolder(top + "/" + kUserTrash, 0700);
    MakeFolder(top + "/" + kUserTrash + "/info", 0700);
    MakeFolder(top + "/" + kUserTrash + "/files", 0700);
    ASSERT_TRUE(tmpfs.RemountReadOnly());
    ExpectRefused(path, "Read-only file system");
}

TEST_F(trash_Untrashable, UserTrashThatIsASymlink) {
    const std::string path = write("a.bmp", "keep");
    MakeFolder(top + "/decoy", 0700);
    ASSERT_EQ(symlink("decoy", (top + "/" + kUserTrash).c_str()), 0);
    ExpectRefused(path, "symlink");
    EXPECT_TRUE(Entries(top + "/decoy").empty());
}

TEST_F(trash_Untrashable, UserTrashOfAnotherUser) {
    const std::string path = write("a.bmp", "keep");
    MakeFolder(top + "/" + kUserTrash, 0700);
    ASSERT_EQ(chown((top + "/" + kUserTrash).c_str(), getuid() + 1, getgid()), 0);
    ExpectRefused(path, "another user");
}

TEST_F(trash_Untrashable, FileThatCannotBeMovedLeavesNoRecord) {
    // A mount point can't be renamed (EBUSY): the record is written first and
    // must be taken back. The file and the home trash share a file system.
    const std::string path = base.write("busy.bmp", "keep");
    const std::string cover = base.write("cover.bmp", "keep");
    ASSERT_EQ(mount(cover.c_str(), path.c_str(), nullptr, MS_BIND, nullptr), 0);
    ExpectRefused(path, "Device or resource busy");
    umount2(path.c_str(), MNT_DETACH);
}

}  // namespace
