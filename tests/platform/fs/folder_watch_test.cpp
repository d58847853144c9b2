// The watch on the shown folder: changes reported by name, and a fresh
// reading of the folder, made off the program's thread, whenever the watch
// lost track of it (the kernel dropped events, another folder took its path,
// or it changed before the watch began).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/test_seam.h"
#include "platform/fs/folder_watch.h"
#include "tests/support/dropped_events.h"
#include "tests/support/name_lists.h"
#include "tests/support/own_drives.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FolderChange;
using platform::FolderWatch;

// Long enough for any burst to be reported: the watch reports within a second.
constexpr int kSettleMs = 2000;

class FolderWatchTest : public testing::Test {
  protected:
    // Watches the folder as the lists would after reading it just now.
    void watchFolder() {
        watch_.watch(folder_.path(), platform::ReadFolderEntries(folder_.path()).modified);
    }
    bool awaitReport() {
        return QTest::qWaitFor([&] { return !reports_.empty(); }, kSettleMs);
    }

    testsupport::TempFolder folder_;
    std::vector<FolderChange> reports_;
    FolderWatch watch_{[this](FolderChange change) { reports_.push_back(std::move(change)); }};
};

TEST_F(FolderWatchTest, ABurstIsOneReportOfTheNamesTouched) {
    folder_.write("a.bmp", "a");
    folder_.write("gone.bmp", "g");
    watchFolder();
    folder_.write("b.bmp", "b");
    ASSERT_EQ(std::remove(folder_.file("gone.bmp").c_str()), 0);
    ASSERT_EQ(rename(folder_.file("a.bmp").c_str(), folder_.file("c.bmp").c_str()), 0);
    folder_.makeFolder("sub");
    ASSERT_TRUE(awaitReport());
    QTest::qWait(300);
    ASSERT_EQ(reports_.size(), 1u);
    const FolderChange& change = reports_[0];
    EXPECT_EQ(change.touched,
              (std::set<std::string>{"a.bmp", "b.bmp", "c.bmp", "gone.bmp", "sub"}));
    EXPECT_EQ(change.renamed, (std::map<std::string, std::string>{{"a.bmp", "c.bmp"}}));
    EXPECT_EQ(change.written, (std::set<std::string>{"b.bmp", "c.bmp"}));
    EXPECT_FALSE(change.relisted);
    EXPECT_FALSE(change.folderGone);
}

TEST_F(FolderWatchTest, NamesTakenAtOnceIncludeWhatTheKernelQueuedAndLeaveTheReport) {
    watchFolder();
    folder_.write("now.bmp", "n");
    EXPECT_EQ(watch_.takeTouched(), std::set<std::string>{"now.bmp"});
    EXPECT_TRUE(watch_.takeTouched().empty());
    QTest::qWait(1200);
    EXPECT_TRUE(reports_.empty()) << "nothing was left to report";
}

TEST_F(FolderWatchTest, DroppedEventsHaveTheFolderReadAgainInNaturalOrder) {
    for (const char* name : {"tex10.bmp", "Tex2.bmp", ".hidden.bmp"}) folder_.write(name, "x");
    watchFolder();
    const platform::ScopedOverride<platform::FolderWatchOverride> dropped(
        testsupport::KernelDropsEvents());
    folder_.write("tex1.bmp", "x");
    folder_.makeFolder("sub");
    ASSERT_TRUE(awaitReport());
    ASSERT_EQ(reports_.size(), 1u);
    const FolderChange& change = reports_[0];
    ASSERT_TRUE(change.relisted);
    EXPECT_EQ(testsupport::Strings(change.relisted->files),
              (std::vector<std::string>{"tex1.bmp", "Tex2.bmp", "tex10.bmp"}));
    EXPECT_EQ(change.relisted->folders, std::vector<std::string>{"sub"});
    EXPECT_TRUE(change.touched.empty()) << "no name came through";
}

TEST_F(FolderWatchTest, AChangeBeforeTheWatchBeganHasTheFolderReadAgain) {
    const platform::FolderEntries read = platform::ReadFolderEntries(folder_.path());
    folder_.write("late.bmp", "x");
    // The folder's time as a change after the reading leaves it, whatever
    // the clock's grain.
    timespec times[2] = {{0, UTIME_OMIT}, read.modified};
    times[1].tv_sec += 1;
    ASSERT_EQ(utimensat(AT_FDCWD, folder_.path().c_str(), times, 0), 0);
    watch_.watch(folder_.path(), read.modified);
    ASSERT_TRUE(awaitReport());
    ASSERT_TRUE(reports_[0].relisted);
    EXPECT_EQ(testsupport::Strings(reports_[0].relisted->files),
              std::vector<std::string>{"late.bmp"});

    // Unchanged since its reading, it is not read again.
    reports_.clear();
    watchFolder();
    QTest::qWait(1200);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(FolderWatchTest, AnotherFolderPutInItsPlaceIsWatchedAndReadAfresh) {
    const std::string shown = folder_.makeFolder("shown");
    folder_.write("shown/old.bmp", "x");
    watch_.watch(shown, platform::ReadFolderEntries(shown).modified);
    ASSERT_EQ(rename(shown.c_str(), folder_.file("shown.old").c_str()), 0);
    folder_.makeFolder("shown");
    folder_.write("shown/new.bmp", "x");
    ASSERT_TRUE(awaitReport());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_FALSE(reports_[0].folderGone);
    ASSERT_TRUE(reports_[0].relisted);
    EXPECT_EQ(testsupport::Strings(reports_[0].relisted->files),
              std::vector<std::string>{"new.bmp"});
    EXPECT_TRUE(watch_.stillWatchesItsPath());

    // The new folder is the one followed from now on.
    reports_.clear();
    folder_.write("shown/newer.bmp", "x");
    ASSERT_TRUE(awaitReport());
    EXPECT_EQ(reports_[0].touched, std::set<std::string>{"newer.bmp"});
}

TEST_F(FolderWatchTest, AFolderRemovedIsReportedGone) {
    const std::string shown = folder_.makeFolder("shown");
    watch_.watch(shown, platform::ReadFolderEntries(shown).modified);
    ASSERT_EQ(rmdir(shown.c_str()), 0);
    ASSERT_TRUE(awaitReport());
    EXPECT_TRUE(reports_[0].folderGone);
    EXPECT_FALSE(watch_.stillWatchesItsPath());
}

// The folder as the one drive there is, of file-system type `type`.
platform::MountTableOverride OneDriveOfType(const std::string& folder, const std::string& type) {
    std::vector<platform::MountEntry> mounts = testsupport::OwnDrives({folder}).read();
    mounts.back().fsType = type;
    return {.read = [mounts] { return mounts; }};
}

TEST_F(FolderWatchTest, OnANetworkShareNotEveryChangeReachesTheWatch) {
    {
        const platform::ScopedOverride<platform::MountTableOverride> disk(
            OneDriveOfType(folder_.path(), "ext4"));
        watchFolder();
        EXPECT_TRUE(watch_.followsEveryChange());
    }
    const platform::ScopedOverride<platform::MountTableOverride> share(
        OneDriveOfType(folder_.path(), "nfs4"));
    watchFolder();
    EXPECT_FALSE(watch_.followsEveryChange());
}

}  // namespace
