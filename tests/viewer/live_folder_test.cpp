// The shown folder and the drives follow what other processes do: files
// added, renamed, removed or rewritten, and a file system mounted and
// unmounted, with the view always showing the selected file.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/core/mount_table.h"
#include "platform/fs/folder_watch.h"
#include "tests/support/dropped_events.h"
#include "tests/viewer/form1_fixture.h"
#include "viewer/rules/titles.h"

namespace viewer::testing {
namespace {

// Runs `work` in a child process, as another program would change the folder.
void InAnotherProcess(const std::function<void()>& work) {
    // The child has a copy of the memory and only the calling thread. What `work` changes in
    // variables is lost to the test; its effects on the file system remain.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        // Leaves without running destructors or exit handlers, which belong to the parent's window
        // and test run. The exit status is all the parent learns, so `work` reports a failure by
        // calling _exit with another value.
        _exit(0);
    }
    int status = 0;
    // The wait blocks this thread, so the window handles no events until the child has made its
    // whole change.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Long enough for any burst to be reported: the watch reports within a second.
constexpr int kSettleMs = 1500;

// Gives the tests two kinds of picture that the title tells apart by size: a plain red 2 × 2 and a
// patterned 5 × 3 for the file being shown.
class LiveFolderTest : public Form1Test {
  protected:
    // Starts on a.bmp, b.bmp, c.bmp with b.bmp shown.
    void startOnB() {
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) SaveTexture(folder_, name, red_);
        shown_ = DistinctTexture(5, 3);
        // Overwrites the red b.bmp from the loop, still before the window starts, so it is not
        // seen as a change.
        SaveTexture(folder_, "b.bmp", shown_);
        start();
        clickEntry(1);
        ASSERT_EQ(form_->windowTitle(), FileTitle(folder_.file("b.bmp"), 5, 3));
    }
    bool waitTitle(const std::string& name, int width, int height) {
        const QString title = FileTitle(folder_.file(name), static_cast<int16_t>(width),
                                        static_cast<int16_t>(height));
        // Runs the event loop until the title fits, and returns false if it has not done so in
        // time.
        return QTest::qWaitFor([&] { return form_->windowTitle() == title; }, kSettleMs);
    }

    QImage red_ = QImage(2, 2, QImage::Format_RGB32);
    QImage shown_;

    void SetUp() override {
        Form1Test::SetUp();
        // A QImage made from a size alone has undefined pixels, so it is filled before a test
        // saves it or compares with it.
        red_.fill(Qt::red);
    }
};

TEST_F(LiveFolderTest, AnAddedFileIsListedAndTheShownOneStays) {
    startOnB();
    // The count is compared later: one burst of changes must alter the list once, not once for
    // each file.
    const int changes = form_->FileList().changeCount();
    // Read before the fork, so the child has nothing to do but write the finished bytes.
    const std::string bytes = testsupport::ReadFileBytes(folder_.file("a.bmp"));
    InAnotherProcess([&] { folder_.write("a2.bmp", bytes); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedNames().size() == 4; }, kSettleMs));
    // The new name sorts in before b.bmp and moves it from row 1 to row 2, so the selection cannot
    // simply have kept its row number.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.bmp", "a2.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(form_->FileList().fileName(), "b.bmp");
    EXPECT_EQ(form_->windowTitle(), FileTitle(folder_.file("b.bmp"), 5, 3));
    EXPECT_TRUE(tiledWith(shown_));
    EXPECT_EQ(form_->FileList().changeCount(), changes + 1);

    // A file the filter does not list changes nothing on screen and changes nothing in the list.
    InAnotherProcess([&] { folder_.write("notes.txt", "x"); });
    // There is nothing to wait for when no change is expected, so the full settling time must pass
    // before the count says anything.
    QTest::qWait(kSettleMs);
    EXPECT_EQ(form_->FileList().changeCount(), changes + 1);
    EXPECT_EQ(form_->FileList().fileName(), "b.bmp");
}

TEST_F(LiveFolderTest, TenThousandFilesAtOnceAreOneChangeOfTheList) {
    startOnB();
    const int changes = form_->FileList().changeCount();
    const std::string folder = folder_.path();
    InAnotherProcess([&] {
        // Plain system calls and a buffer on the stack keep the child's work small. The files stay
        // empty, as only their names matter to the list.
        char path[4096];
        for (int i = 0; i < 10000; ++i) {
            std::snprintf(path, sizeof path, "%s/unpacked%05d.bmp", folder.c_str(), i);
            const int fd = open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            // Makes the parent's check of the exit status fail, instead of leaving the test to
            // wait for files that were not made.
            if (fd < 0) _exit(1);
            close(fd);
        }
    });
    // The 10000 new files and the three from startOnB().
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->FileList().listCount() == 10003; }, kSettleMs));
    // Waits once more, so that a second, late change of the list would still be counted.
    QTest::qWait(kSettleMs);
    EXPECT_EQ(form_->FileList().changeCount(), changes + 1);
    EXPECT_EQ(form_->FileList().fileName(), "b.bmp");
    EXPECT_EQ(form_->windowTitle(), FileTitle(folder_.file("b.bmp"), 5, 3));
}

TEST_F(LiveFolderTest, TheSelectionFollowsTheShownFileToItsNewName) {
    startOnB();
    InAnotherProcess([&] {
        // From row 1 to the last row: a selection kept by number would now be on c.bmp.
        ASSERT_EQ(rename(folder_.file("b.bmp").c_str(), folder_.file("z.bmp").c_str()), 0);
    });
    ASSERT_TRUE(waitTitle("z.bmp", 5, 3));
    EXPECT_EQ(form_->FileList().fileName(), "z.bmp");
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.bmp", "c.bmp", "z.bmp"}));
    EXPECT_TRUE(tiledWith(shown_));
}

TEST_F(LiveFolderTest, TheShownFileRemovedShowsTheOneBeforeAsDelDoes) {
    startOnB();
    InAnotherProcess([&] { unlink(folder_.file("b.bmp").c_str()); });
    // a.bmp is 2 × 2 and red, so the title and the tiles both show that the view moved with the
    // selection.
    ASSERT_TRUE(waitTitle("a.bmp", 2, 2));
    EXPECT_EQ(form_->FileList().fileName(), "a.bmp");
    EXPECT_TRUE(tiledWith(red_));
    EXPECT_EQ(beeps_, 0);

    // The last file going leaves nothing selected and nothing shown.
    InAnotherProcess([&] {
        // Both files go in one step: the selected one and the one that could have taken its place.
        unlink(folder_.file("a.bmp").c_str());
        unlink(folder_.file("c.bmp").c_str());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->windowTitle() == BaseTitle(); }, kSettleMs));
    EXPECT_EQ(form_->FileList().listCount(), 0);
    EXPECT_FALSE(form_->Shape1().visible);
}

TEST_F(LiveFolderTest, TheShownFileRewrittenInPlaceIsShownAgain) {
    startOnB();
    const QImage repainted = DistinctTexture(7, 4);
    // A folder of its own, outside the watched one, so saving the new picture there is not noticed
    // by the window.
    const testsupport::TempFolder scratch;
    const std::string bytes =
        testsupport::ReadFileBytes(SaveTexture(scratch, "new.bmp", repainted));
    InAnotherProcess([&] { folder_.write("b.bmp", bytes); });
    // The name stays the same, so only the size in the title, 7 × 4 instead of 5 × 3, tells that
    // the file was read again.
    ASSERT_TRUE(waitTitle("b.bmp", 7, 4));
    EXPECT_EQ(form_->FileList().fileName(), "b.bmp");
    EXPECT_TRUE(tiledWith(repainted));
}

TEST_F(LiveFolderTest, TheShownFolderRemovedMovesToItsParent) {
    const std::string sub = folder_.makeFolder("sub");
    SaveTexture(folder_, "sub/a.bmp", red_);
    start(sub);
    clickEntry(0);
    InAnotherProcess([&] {
        // The file goes first, because rmdir removes only an empty folder.
        unlink((sub + "/a.bmp").c_str());
        rmdir(sub.c_str());
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form_->DirList().path() == folder_.path(); }, kSettleMs));
    EXPECT_EQ(form_->FileList().path(), folder_.path());
    // The parent holds no picture, so nothing is selected there and the title goes back to the
    // plain one.
    EXPECT_EQ(form_->windowTitle(), BaseTitle());
}

// The kernel dropped the events of the folder: the watch reads it again, off
// the program's thread, and the selection stays on its file by name.
TEST_F(LiveFolderTest, DroppedEventsHaveTheFolderReadAgainWithTheShownFileKeptByName) {
    startOnB();
    const int changes = form_->FileList().changeCount();
    // Set only after the window is up, so the first reading of the folder is an ordinary one; it
    // lasts until the end of the test.
    const platform::ScopedOverride<platform::FolderWatchOverride> dropped(
        testsupport::KernelDropsEvents());
    const std::string bytes = testsupport::ReadFileBytes(folder_.file("a.bmp"));
    InAnotherProcess([&] {
        folder_.write("0.bmp", bytes);
        folder_.write("1.bmp", bytes);
        unlink(folder_.file("c.bmp").c_str());
    });
    const std::vector<std::string> fresh{"0.bmp", "1.bmp", "a.bmp", "b.bmp"};
    // Waits for the complete list, since the two additions and the removal must arrive together in
    // one change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedNames() == fresh; }, kSettleMs));
    EXPECT_EQ(form_->FileList().changeCount(), changes + 1) << "one reading, nothing by name";
    EXPECT_EQ(form_->FileList().fileName(), "b.bmp");
    // Two names now sort before a.bmp, which moves b.bmp from row 1 to row 3.
    EXPECT_EQ(form_->FileList().listIndex(), 3);
    EXPECT_TRUE(waitTitle("b.bmp", 5, 3));
    EXPECT_TRUE(tiledWith(shown_));

    // The shown file among the names dropped: as after Del, the one before it.
    InAnotherProcess([&] { unlink(folder_.file("b.bmp").c_str()); });
    ASSERT_TRUE(waitTitle("a.bmp", 2, 2));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"0.bmp", "1.bmp", "a.bmp"}));
    EXPECT_EQ(beeps_, 0);
}

TEST_F(LiveFolderTest, AnotherFolderPutInPlaceOfTheShownOneIsReadWithTheSelectionKeptByName) {
    const std::string sub = folder_.makeFolder("sub");
    for (const char* name : {"sub/a.bmp", "sub/b.bmp"}) SaveTexture(folder_, name, red_);
    start(sub);
    clickEntry(1);
    ASSERT_EQ(form_->windowTitle(), FileTitle(sub + "/b.bmp", 2, 2));
    const QImage repainted = DistinctTexture(7, 4);
    InAnotherProcess([&] {
        // The path stays the same while the folder behind it becomes another one; the old folder
        // lives on as sub.old with its files.
        ASSERT_EQ(rename(sub.c_str(), folder_.file("sub.old").c_str()), 0);
        folder_.makeFolder("sub");
        // Of the old names only b.bmp comes back, with a new picture, so the test sees both that
        // the selection held and that the file was read again.
        SaveTexture(folder_, "sub/b.bmp", repainted);
        SaveTexture(folder_, "sub/c.bmp", red_);
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form_->windowTitle() == FileTitle(sub + "/b.bmp", 7, 4); }, kSettleMs));
    EXPECT_EQ(form_->DirList().path(), sub);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"b.bmp", "c.bmp"}));
    EXPECT_EQ(form_->FileList().fileName(), "b.bmp");
    EXPECT_TRUE(tiledWith(repainted));
}

TEST_F(LiveFolderTest, ADriveMountedElsewhereWhileTheShownFolderIsReplacedKeepsTheSelection) {
    const std::string sub = folder_.makeFolder("sub");
    const std::string stick = folder_.makeFolder("stick");
    SaveTexture(folder_, "sub/b.bmp", red_);
    start(sub);
    clickEntry(0);
    // A tmpfs needs no device, so the first argument is just a label. The limit of 1 MB is ample
    // for the tiny pictures.
    if (mount("mosaivo-test", stick.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root: " << std::strerror(errno);
    // Runs however the test ends, before the fixture removes its folder, which could not be done
    // with a file system still mounted in it. MNT_DETACH takes it away even if something there is
    // still open.
    const auto unmount = qScopeGuard([&] { umount2(stick.c_str(), MNT_DETACH); });
    // The drives are told of the mount while the folder's replacement is
    // still settling.
    QTest::qWait(100);
    const QImage repainted = DistinctTexture(7, 4);
    InAnotherProcess([&] {
        // The same swap as in the test before, now close after a change of the mount table; the
        // two reports must not cost the window its selection.
        ASSERT_EQ(rename(sub.c_str(), folder_.file("sub.old").c_str()), 0);
        folder_.makeFolder("sub");
        SaveTexture(folder_, "sub/b.bmp", repainted);
    });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form_->windowTitle() == FileTitle(sub + "/b.bmp", 7, 4); }, kSettleMs));
    EXPECT_EQ(form_->FileList().fileName(), "b.bmp");
}

// Compares the text as shown, so the mount point goes through the same conversion as the entries;
// findText gives -1 when there is none.
bool DriveListed(platform::DriveListBox& drives, const std::string& mountPoint) {
    return drives.findText(platform::DisplayText(mountPoint)) >= 0;
}

TEST_F(LiveFolderTest, ADriveMountedAndUnmountedComesAndGoes) {
    const std::string stick = folder_.makeFolder("stick");
    start();
    platform::DriveListBox& drives = form_->DriveList();
    // Makes sure that the entry awaited below comes from the mount and was not there before.
    ASSERT_FALSE(DriveListed(drives, stick));
    // The temporary folder may be on a file system of its own.
    const platform::BytePath around = platform::DriveOfPath(platform::ReadMountTable(), stick);
    if (mount("mosaivo-test", stick.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root: " << std::strerror(errno);
    EXPECT_TRUE(QTest::qWaitFor([&] { return DriveListed(drives, stick); }, kSettleMs));
    const std::string inside = stick + "/textures";
    // Made after the mount, so the folder and its picture exist only on the mounted file system
    // and vanish with it, while the empty mount point stays.
    ASSERT_EQ(mkdir(inside.c_str(), 0755), 0);
    SaveTexture(folder_, "stick/textures/a.bmp", red_);
    // The selector is given a folder inside the drive, not its mount point, and the folder list is
    // then moved to the same place.
    form_->DriveList().setDrive(inside);
    form_->DirList().setPath(inside);
    clickEntry(0);
    ASSERT_EQ(form_->windowTitle(), FileTitle(inside + "/a.bmp", 2, 2));

    ASSERT_EQ(umount2(stick.c_str(), MNT_DETACH), 0);
    // The folder shown is gone with its drive: the nearest one left is the mount point.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->DirList().path() == stick; }, kSettleMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !DriveListed(drives, stick); }, kSettleMs));
    // The selected drive is gone from the list, so the selector must fall back to the one that
    // holds the mount point's folder.
    EXPECT_EQ(drives.drive(), around) << drives.currentText().toStdString();
    EXPECT_EQ(form_->windowTitle(), BaseTitle());
}

}  // namespace
}  // namespace viewer::testing
