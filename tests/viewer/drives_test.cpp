// Drives as Linux has them: mounts that nest in one tree, a network share
// that stopped answering, a start folder the user may not read. The window
// starts, stays usable, and never traps the user below a mount point.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/fs/folder_listing.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/dead_share.h"
#include "tests/viewer/form1_fixture.h"

namespace viewer::testing {
namespace {

using namespace std::chrono_literals;

class Drives : public Form1Test {
  protected:
    // Counts the drive selector's Change events from here on.
    void countDriveChanges() {
        std::function<void()> handler = form_->DriveList().onChange;
        form_->DriveList().onChange = [this, handler] {
            ++driveChanges_;
            handler();
        };
    }
    // The folders the directory list shows along its path, top first.
    std::vector<std::string> pathChain() {
        std::vector<std::string> chain;
        platform::DirListBox& list = form_->DirList();
        for (int i = 0; i < list.count(); ++i) {
            const QByteArray bytes = list.item(i)->data(Qt::UserRole).toByteArray();
            chain.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
            if (chain.back() == list.path()) break;
        }
        return chain;
    }

    int driveChanges_ = 0;
};

// Every folder from "/" down to `path`.
std::vector<std::string> ChainTo(const std::string& path) {
    std::vector<std::string> chain{"/"};
    for (size_t slash = path.find('/', 1); chain.back() != path; slash = path.find('/', slash + 1))
        chain.push_back(path.substr(0, slash));
    return chain;
}

TEST_F(Drives, CrossingAMountPointEitherWayMovesTheDriveSelectorAlong) {
    if (const std::string reason = testsupport::EnterPrivateMountNamespace(); !reason.empty())
        GTEST_SKIP() << reason;
    const std::string mountPoint = folder_.makeFolder("home");
    trashtest::ScopedTmpfs tmpfs(mountPoint);
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.reason();
    const std::string inner = folder_.makeFolder("home/user");
    folder_.write("home/user/a.bmp", "x");
    start();
    const std::string startDrive = form_->DriveList().drive();
    countDriveChanges();

    openFolder(mountPoint);
    EXPECT_EQ(form_->DriveList().drive(), mountPoint);
    openFolder(inner);
    EXPECT_EQ(form_->DriveList().drive(), mountPoint);
    EXPECT_EQ(pathChain(), ChainTo(inner)) << "the way up stays in the list";
    EXPECT_EQ(listedNames(), std::vector<std::string>{"a.bmp"});

    openFolder(folder_.path());
    EXPECT_EQ(form_->DriveList().drive(), startDrive);
    EXPECT_EQ(driveChanges_, 0) << "following the folder list raises no Change";

    // Each drive comes back to the folder it was left in; the keys then go to
    // its files.
    form_->DriveList().setFocus();
    chooseDrive(mountPoint);
    EXPECT_EQ(form_->DirList().path(), inner);
    EXPECT_EQ(form_->focusWidget(), &form_->FileList());
    chooseDrive(startDrive);
    EXPECT_EQ(form_->DirList().path(), folder_.path());
    EXPECT_EQ(driveChanges_, 2);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Drives, ADeadShareNeitherStopsTheStartNorHoldsTheWindowWhenChosen) {
    if (const std::string reason = testsupport::EnterPrivateMountNamespace(); !reason.empty())
        GTEST_SKIP() << reason;
    const std::string share = folder_.makeFolder("share");
    testsupport::ScopedDeadShare dead(share);
    if (!dead.ok()) GTEST_SKIP() << dead.reason();
    folder_.write("a.bmp", "x");
    start();
    ASSERT_GE(form_->DriveList().findText(QString::fromStdString(share)), 0)
        << "the share is listed, untouched";
    const std::string startDrive = form_->DriveList().drive();

    // While the share is asked, the event loop runs under the hourglass.
    int passes = 0;
    bool hourglass = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++passes;
        hourglass = hourglass || platform::ScreenPointer() == platform::MousePointer::Hourglass;
    });
    ticker.start(100);
    const auto chosen = std::chrono::steady_clock::now();
    chooseDrive(share);
    const auto waited = std::chrono::steady_clock::now() - chosen;
    ticker.stop();
    EXPECT_GE(waited, 2s);
    EXPECT_LT(waited, 10s);
    EXPECT_GT(passes, 10);
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(platform::ScreenPointer(), platform::MousePointer::Default);
    // As a drive without a medium: back where it was, without a word.
    EXPECT_EQ(form_->DriveList().drive(), startDrive);
    EXPECT_EQ(form_->DirList().path(), folder_.path());
    EXPECT_EQ(listedNames(), std::vector<std::string>{"a.bmp"});
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(beeps_, 0);

    // Opening it from the folder list fails the same way, with a message.
    openFolder(share);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QString::fromStdString("\"" + share + "\"")) &&
                messages_[0].contains("no answer"))
        << messages_[0].toStdString();
    EXPECT_EQ(form_->DirList().path(), folder_.path());
}

// Files and folders as a user other than root sees them: root reads every
// folder whatever its mode, so the test takes an ordinary user's file access.
class ScopedOrdinaryUser {
  public:
    ScopedOrdinaryUser() {
        if (geteuid() != 0) return;
        setfsgid(kNobody);
        setfsuid(kNobody);
        active_ = true;
    }
    ~ScopedOrdinaryUser() {
        if (!active_) return;
        setfsuid(0);
        setfsgid(0);
    }
    ScopedOrdinaryUser(const ScopedOrdinaryUser&) = delete;
    ScopedOrdinaryUser& operator=(const ScopedOrdinaryUser&) = delete;

  private:
    static constexpr uid_t kNobody = 65534;
    bool active_ = false;
};

struct LockedStart {
    const char* label;
    mode_t mode;
};

void PrintTo(const LockedStart& testCase, std::ostream* out) { *out << testCase.label; }

class UnreadableStart : public Drives, public ::testing::WithParamInterface<LockedStart> {};

TEST_P(UnreadableStart, StartsMaximizedInTheNearestReadableFolderAbove) {
    folder_.write("a.bmp", "x");
    const std::string locked = folder_.makeFolder("locked");
    folder_.write("locked/b.bmp", "x");
    ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(locked.c_str(), GetParam().mode), 0);
    {
        ScopedOrdinaryUser user;
        ASSERT_THROW(platform::ReadFolderEntries(locked), platform::Failure);
        form_ = std::make_unique<Form1>(locked);
        form_->loadAndShow();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
    EXPECT_EQ(form_->formWindowState(), platform::WindowState::Maximized);
    EXPECT_EQ(form_->DirList().path(), folder_.path());
    EXPECT_EQ(form_->FileList().path(), folder_.path());
    EXPECT_EQ(listedNames(), std::vector<std::string>{"a.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Modes, UnreadableStart,
                         ::testing::Values(LockedStart{"SearchableNotListable", 0111},
                                           LockedStart{"ListableNotSearchable", 0444},
                                           LockedStart{"Closed", 0000}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace viewer::testing
