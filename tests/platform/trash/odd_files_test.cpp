// The trash on files the user did not make: hostile names, special files and
// paths longer than the system allows. Each goes as itself, with a record that
// names it exactly, or stays where it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/trash/trash.h"
#include "tests/platform/trash/trash_record_check.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::MoveToTrash;
using platform::TrashResult;
using trashtest::Canonical;
using trashtest::Exists;

class trash_OddFiles : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    std::string folder = Canonical(work.path());
};

TEST_F(trash_OddFiles, HostileNamesGoAsThemselves) {
    const std::vector<std::string> names = {
        "-rf.bmp",      "star*.bmp",    "what?.bmp",           "semi;colon.bmp",
        "back\\sl.bmp", "\xff\xfe.bmp", "new\nline.bmp",       "%41.bmp",
        "[Trash Info]", "a\rb.bmp",     std::string(255, 'n'), std::string(250, 'n') + ".bmp"};
    for (const std::string& name : names) {
        const std::string path = work.write(name, "bytes of " + name);
        const TrashResult result = MoveToTrash(path);
        ASSERT_TRUE(result.trashed) << result.error;
        EXPECT_FALSE(Exists(path));
        EXPECT_TRUE(trashtest::HoldsEntry(result.trashFolder, result.entryName, folder + "/" + name,
                                          "bytes of " + name));
    }
    // The two long names share their first 245 bytes: both kept, apart.
    EXPECT_EQ(trashtest::Entries(home.trashFolder() + "/files").size(), names.size());
}

TEST_F(trash_OddFiles, SpecialFilesMoveWithoutBeingOpened) {
    // A FIFO nobody writes to would block a reader forever; a looping link
    // can't be followed. Both go to the trash as the entries they are.
    ASSERT_EQ(mkfifo(work.file("fifo.bmp").c_str(), 0600), 0);
    ASSERT_EQ(symlink("loop.bmp", work.file("loop.bmp").c_str()), 0);
    for (const std::string name : {"fifo.bmp", "loop.bmp"}) {
        const TrashResult result = MoveToTrash(work.file(name));
        ASSERT_TRUE(result.trashed) << result.error;
        EXPECT_FALSE(Exists(work.file(name)));
        EXPECT_TRUE(Exists(result.trashFolder + "/files/" + result.entryName));
    }
    struct stat info {};
    ASSERT_EQ(lstat((home.trashFolder() + "/files/fifo.bmp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(lstat((home.trashFolder() + "/files/loop.bmp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(trash_OddFiles, AFileBeyondTheLongestPathStaysWithAReason) {
    // Reached only through folder descriptors: every path to it is too long.
    const std::string name(200, 'd');
    std::vector<int> chain{open(work.path().c_str(), O_RDONLY | O_DIRECTORY)};
    std::string path = work.path();
    while (path.size() <= PATH_MAX) {
        ASSERT_EQ(mkdirat(chain.back(), name.c_str(), 0700), 0);
        chain.push_back(openat(chain.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(chain.back(), 0);
        path += "/" + name;
    }
    const int file = openat(chain.back(), "deep.bmp", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    close(file);

    const TrashResult result = MoveToTrash(path + "/deep.bmp");

    EXPECT_FALSE(result.trashed);
    EXPECT_NE(result.error.find("File name too long"), std::string::npos) << result.error;
    EXPECT_TRUE(trashtest::IsEmpty(home.trashFolder()));
    EXPECT_EQ(faccessat(chain.back(), "deep.bmp", F_OK, 0), 0) << "the file stays";
    unlinkat(chain.back(), "deep.bmp", 0);
    for (size_t i = chain.size() - 1; i > 0; --i) {
        close(chain[i]);
        unlinkat(chain[i - 1], name.c_str(), AT_REMOVEDIR);
    }
    close(chain.front());
}

}  // namespace
