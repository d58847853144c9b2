// Files on a bind mount of the home trash's file system: the device is the
// home trash's, but rename(2) never crosses mounts, so the file goes to the
// trash of its own mount. Each test binds a temporary folder (needs root;
// skipped otherwise).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/trash/trash.h"
#include "platform/trash/trash_syscalls.h"
#include "tests/platform/trash/trash_record_check.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::MoveToTrash;
using platform::TrashResult;
using testsupport::ReadFileBytes;
using trashtest::Canonical;
using trashtest::Entries;

constexpr const char* kBytes = "texture bytes";
const std::string kUserTrash = ".Trash-" + std::to_string(getuid());

class trash_BindMount : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder base;
    std::string source = base.makeFolder("source");
    std::string bound = Canonical(base.makeFolder("bound"));
    trashtest::ScopedBindMount bind{source, bound};
    std::vector<int> renameErrors;  // errno of each move into a trash, 0 when it worked

    void SetUp() override {
        if (!bind.ok()) GTEST_SKIP() << bind.reason();
    }

    // Trashes the file, recording how each move into a trash went.
    TrashResult trash(const std::string& path) {
        platform::TrashSyscalls calls = platform::TrashSyscalls::System();
        calls.renameat2 = [this, rename = calls.renameat2](int from, const char* name, int to,
                                                           const char* entry, unsigned flags) {
            const int moved = rename(from, name, to, entry, flags);
            renameErrors.push_back(moved == 0 ? 0 : errno);
            return moved;
        };
        const platform::ScopedOverride<platform::TrashSyscalls> recorded(std::move(calls));
        return MoveToTrash(path);
    }

    // The home trash was tried first and, refused by the kernel, kept no record.
    void ExpectHomeTrashTriedAndClean() {
        ASSERT_FALSE(renameErrors.empty());
        EXPECT_EQ(renameErrors.front(), EXDEV);
        EXPECT_TRUE(Entries(home.trashFolder() + "/files").empty());
        EXPECT_TRUE(Entries(home.trashFolder() + "/info").empty());
    }
};

// What stands at the bind mount's .Trash decides which of its trashes is used.
struct OwnTrashCase {
    std::string label;
    std::function<void(const std::string& top)> prepare;
    std::string expectedTrash;  // relative to the mount
};

void PrintTo(const OwnTrashCase& trashCase, std::ostream* out) { *out << trashCase.label; }

class trash_BindMountTrash : public trash_BindMount,
                             public testing::WithParamInterface<OwnTrashCase> {};

TEST_P(trash_BindMountTrash, GoesToTheTrashOfItsOwnMountByRename) {
    GetParam().prepare(bound);
    const std::string path = trashtest::WriteFile(bound + "/sub dir/stone.bmp", kBytes);

    const TrashResult result = trash(path);

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_EQ(result.trashFolder, bound + "/" + GetParam().expectedTrash);
    EXPECT_TRUE(trashtest::HoldsOnly(result.trashFolder, "sub dir/stone.bmp", kBytes));
    EXPECT_EQ(renameErrors, (std::vector<int>{EXDEV, 0}));  // moved, not copied
    ExpectHomeTrashTriedAndClean();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, trash_BindMountTrash,
    testing::Values(OwnTrashCase{"NoSharedTrash",
                                 [](const std::string& top) {
                                     ASSERT_EQ(mkdir((top + "/sub dir").c_str(), 0755), 0);
                                 },
                                 kUserTrash},
                    OwnTrashCase{"StickySharedTrash",
                                 [](const std::string& top) {
                                     ASSERT_EQ(mkdir((top + "/sub dir").c_str(), 0755), 0);
                                     ASSERT_EQ(mkdir((top + "/.Trash").c_str(), 0777), 0);
                                     ASSERT_EQ(chmod((top + "/.Trash").c_str(), 01777), 0);
                                 },
                                 ".Trash/" + std::to_string(getuid())}),
    [](const auto& info) { return info.param.label; });

TEST_F(trash_BindMount, ReadOnlyBindMountKeepsTheFileAndLeavesNoRecord) {
    const std::string path = trashtest::WriteFile(bound + "/stone.bmp", kBytes);
    ASSERT_TRUE(bind.RemountReadOnly());

    const TrashResult result = trash(path);

    EXPECT_FALSE(result.trashed);
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("Read-only file system"), std::string::npos) << result.error;
    EXPECT_EQ(ReadFileBytes(path), kBytes);
    EXPECT_EQ(Entries(bound), std::vector<std::string>{"stone.bmp"});
    ExpectHomeTrashTriedAndClean();
}

TEST_F(trash_BindMount, FileOnTheHomeTrashsOwnMountStillGoesHome) {
    const std::string path = trashtest::WriteFile(source + "/stone.bmp", kBytes);

    const TrashResult result = trash(path);

    ASSERT_TRUE(result.trashed) << result.error;
    EXPECT_EQ(result.trashFolder, home.trashFolder());
    EXPECT_TRUE(trashtest::HoldsOnly(home.trashFolder(), Canonical(source) + "/stone.bmp", kBytes));
    EXPECT_EQ(renameErrors, std::vector<int>{0});
    EXPECT_TRUE(Entries(source).empty()) << "a trash was made beside the file";
}

}  // namespace
