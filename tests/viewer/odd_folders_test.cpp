// Folders the user did not make: odd and hostile names, special files,
// folders that vanish or loop, paths longer than the system allows. The
// program survives every one, shows and deletes each file as itself, and
// loses none it was not told to trash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QListWidgetItem>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/form1_commands.h"
#include "tests/platform/trash/trash_record_check.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/dead_share.h"
#include "tests/viewer/form1_fixture.h"
#include "viewer/rules/titles.h"

namespace viewer::testing {
namespace {

using testsupport::ReadFileBytes;
using trashtest::Entries;
using trashtest::Exists;

class OddFolders : public Form1Test {
  protected:
    void start() {
        Form1Test::start();
        app::InstallDeleteCommand(*form_, app::ShowFileOperationFailures);
    }
    // The listed names as the bytes the list opens.
    std::vector<std::string> listedBytes() {
        std::vector<std::string> names;
        platform::FileListBox& list = form_->FileList();
        for (int i = 0; i < list.listCount(); ++i) {
            list.setListIndex(i);
            names.push_back(list.fileName());
        }
        list.setListIndex(-1);
        return names;
    }
    int indexOf(const std::string& name) {
        const std::vector<std::string> names = listedBytes();
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    // Path= of every record in the home trash, decoded, with its entry name.
    std::map<std::string, std::string> trashedPaths() const {
        std::map<std::string, std::string> paths;
        for (const std::string& record : Entries(trash_.trashFolder() + "/info")) {
            const std::string text = ReadFileBytes(trash_.trashFolder() + "/info/" + record);
            const size_t start = text.find("Path=") + 5;
            paths[trashtest::PercentDecode(text.substr(start, text.find('\n', start) - start))] =
                record.substr(0, record.size() - std::string(".trashinfo").size());
        }
        return paths;
    }

    trashtest::ScopedHomeTrash trash_;
};

const std::vector<std::string> kOddNames = {"new\nline.bmp",
                                            "-rf.bmp",
                                            "star*.bmp",
                                            "what?.bmp",
                                            "semi;colon.bmp",
                                            "back\\sl.bmp",
                                            "\xff\xfe.bmp",
                                            "caf\xe9.bmp",
                                            "\xfe\xff.bmp",
                                            " lead.bmp",
                                            "trail .bmp",
                                            std::string(251, 'n') + ".bmp",
                                            "\xe2\x80\xae"
                                            "pmb.exe.bmp"};

TEST_F(OddFolders, OddNamesAreListedShownAndDeletedAsThemselves) {
    // Each texture has its own width, so the title tells which file was loaded.
    std::map<std::string, int> widths;
    for (size_t i = 0; i < kOddNames.size(); ++i) {
        widths[kOddNames[i]] = 10 + static_cast<int>(i);
        SaveTexture(folder_, kOddNames[i], DistinctTexture(widths[kOddNames[i]], 3));
    }
    start();
    std::vector<std::string> listed = listedBytes();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = kOddNames;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(listed, expected);

    std::map<std::string, std::string> bytes;
    for (const std::string& name : kOddNames) bytes[name] = ReadFileBytes(folder_.file(name));
    for (size_t i = 0; i < kOddNames.size(); ++i) {
        clickEntry(0);
        const std::string name = form_->FileList().fileName();
        EXPECT_EQ(form_->windowTitle(),
                  FileTitle(folder_.file(name), static_cast<int16_t>(widths.at(name)), 3));
        form_->mn_Kill().trigger();
        EXPECT_FALSE(Exists(folder_.file(name)));
    }
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(beeps_, 1) << "only the load of the emptied folder fails";

    const std::map<std::string, std::string> trashed = trashedPaths();
    ASSERT_EQ(trashed.size(), kOddNames.size());
    for (const std::string& name : kOddNames) {
        const std::string original = trashtest::Canonical(folder_.path()) + "/" + name;
        ASSERT_EQ(trashed.count(original), 1u) << name;
        EXPECT_TRUE(trashtest::HoldsEntry(trash_.trashFolder(), trashed.at(original), original,
                                          bytes.at(name)));
    }
}

TEST_F(OddFolders, OnlyRegularFilesAreListedAndLoopsAreSkipped) {
    SaveTexture(folder_, "real.bmp", DistinctTexture(4, 4));
    SaveTexture(folder_, "target.bmp", DistinctTexture(5, 4));
    ASSERT_EQ(symlink("target.bmp", folder_.file("link.bmp").c_str()), 0);
    ASSERT_EQ(mkfifo(folder_.file("fifo.bmp").c_str(), 0600), 0);
    folder_.makeFolder("folder.jpg");
    ASSERT_EQ(symlink("self.bmp", folder_.file("self.bmp").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", folder_.file("dangling.bmp").c_str()), 0);
    // A device node needs the right to make one (root); without it the case is left out.
    mknod(folder_.file("device.bmp").c_str(), S_IFCHR | 0600, makedev(1, 3));
    start();
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
    EXPECT_EQ(listedBytes(), (std::vector<std::string>{"link.bmp", "real.bmp", "target.bmp"}));
}

TEST_F(OddFolders, AFolderLinkToItsParentCanBeEnteredWithoutEnd) {
    SaveTexture(folder_, "stone.bmp", DistinctTexture(4, 4));
    ASSERT_EQ(symlink(".", folder_.file("loop").c_str()), 0);
    start();
    std::string path = folder_.path();
    for (int depth = 0; depth < 3; ++depth) {
        path += "/loop";
        openFolder(path);
        ASSERT_EQ(form_->DirList().path(), path);
        EXPECT_EQ(listedBytes(), std::vector<std::string>{"stone.bmp"});
    }
    clickEntry(0);
    EXPECT_EQ(form_->windowTitle(), FileTitle(path + "/stone.bmp", 4, 4));
    EXPECT_TRUE(messages_.empty());
}

struct Replacement {
    std::string label;
    std::function<void(const std::string& path)> replace;
    std::string reasonOnDelete;  // empty: the thing now there goes to the trash
};

void PrintTo(const Replacement& testCase, std::ostream* out) { *out << testCase.label; }

class OddFoldersReplaced : public OddFolders, public ::testing::WithParamInterface<Replacement> {};

TEST_P(OddFoldersReplaced, ClickFailsCleanlyAndDelLosesNothing) {
    SaveTexture(folder_, "keep.bmp", DistinctTexture(4, 4));
    const std::string path = SaveTexture(folder_, "x.bmp", DistinctTexture(6, 4));
    start();
    clickEntry(indexOf("keep.bmp"));
    const int index = indexOf("x.bmp");
    GetParam().replace(path);

    clickEntry(index);
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(form_->windowTitle(), FailureTitle());

    form_->mn_Kill().trigger();
    EXPECT_EQ(ReadFileBytes(folder_.file("keep.bmp")).empty(), false);
    if (GetParam().reasonOnDelete.empty()) {
        EXPECT_TRUE(messages_.empty());
        EXPECT_FALSE(Exists(path));
        EXPECT_EQ(
            trashedPaths().count(trashtest::Canonical(path.substr(0, path.rfind('/'))) + "/x.bmp"),
            1u);
    } else {
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_TRUE(messages_[0].contains(QString::fromStdString(GetParam().reasonOnDelete)))
            << messages_[0].toStdString();
        EXPECT_TRUE(trashtest::IsEmpty(trash_.trashFolder()));
    }
    // The Delete command shows the entry before: keep.bmp, still there.
    EXPECT_EQ(form_->FileList().fileName(), "keep.bmp");
    EXPECT_EQ(form_->windowTitle(), FileTitle(folder_.file("keep.bmp"), 4, 4));
}

INSTANTIATE_TEST_SUITE_P(BetweenListingAndClick, OddFoldersReplaced,
                         ::testing::Values(Replacement{"Removed",
                                                       [](const std::string& path) {
                                                           std::remove(path.c_str());
                                                       },
                                                       "No such file"},
                                           Replacement{"ByAFolder",
                                                       [](const std::string& path) {
                                                           std::remove(path.c_str());
                                                           mkdir(path.c_str(), 0700);
                                                       },
                                                       "is a folder"},
                                           Replacement{"ByAFifo",
                                                       [](const std::string& path) {
                                                           std::remove(path.c_str());
                                                           mkfifo(path.c_str(), 0600);
                                                       },
                                                       ""}),
                         [](const auto& info) { return info.param.label; });

// The folder shown goes away: removed, or its file system unmounted. Del says
// once why the file stayed, and the lists move to the nearest folder left.
TEST_F(OddFolders, TheShownFolderVanishing) {
    testsupport::EnterPrivateMountNamespace();  // where it can, no other program sees the mount
    const std::string mountPoint = folder_.makeFolder("mnt");
    trashtest::ScopedTmpfs tmpfs(mountPoint);
    const bool unmount = tmpfs.ok();
    const std::string sub = unmount ? mountPoint + "/sub" : folder_.makeFolder("sub");
    mkdir(sub.c_str(), 0700);
    SaveTexture(folder_, unmount ? "mnt/sub/a.bmp" : "sub/a.bmp", DistinctTexture(4, 4));
    folder_.write("left.bmp", "x");
    start();
    const std::string homeDrive = form_->DriveList().drive();
    if (unmount) openFolder(mountPoint);
    openFolder(sub);
    ASSERT_EQ(form_->FileList().listCount(), 1);
    if (unmount) {
        ASSERT_EQ(umount2(mountPoint.c_str(), MNT_DETACH), 0);
    } else {
        std::remove((sub + "/a.bmp").c_str());
        ASSERT_EQ(rmdir(sub.c_str()), 0);
    }

    clickEntry(0);
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(form_->windowTitle(), FailureTitle());
    form_->mn_Kill().trigger();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QString::fromStdString(sub + "/a.bmp")))
        << messages_[0].toStdString();
    const std::string nearest = unmount ? mountPoint : folder_.path();
    EXPECT_EQ(form_->DirList().path(), nearest);
    EXPECT_EQ(form_->FileList().path(), nearest);
    EXPECT_EQ(form_->DriveList().drive(), homeDrive);
    EXPECT_EQ(listedNames(),
              unmount ? std::vector<std::string>{} : std::vector<std::string>{"left.bmp"});
    EXPECT_EQ(form_->windowTitle(), BaseTitle());
    EXPECT_EQ(beeps_, 1);
    EXPECT_TRUE(trashtest::IsEmpty(trash_.trashFolder()));
}

// A chain of folders deeper than PATH_MAX, made and removed through folder
// descriptors because no path reaches its bottom.
class DeepChain {
  public:
    DeepChain(const std::string& top, const std::string& name, int depth) : name_(name) {
        int parent = open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth && parent >= 0; ++i) {
            mkdirat(parent, name.c_str(), 0700);
            folders_.push_back(parent);
            parent = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
        }
        if (parent >= 0) close(parent);
    }
    ~DeepChain() {
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
            unlinkat(*folder, name_.c_str(), AT_REMOVEDIR);
            close(*folder);
        }
    }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

  private:
    std::string name_;
    std::vector<int> folders_;
};

TEST_F(OddFolders, FoldersBeyondTheLongestPathFailWithAMessage) {
    const std::string name(200, 'd');
    const DeepChain chain(folder_.path(), name, PATH_MAX / 200 + 2);
    start();
    std::string path = folder_.path();
    while (messages_.empty() && path.size() < 2 * PATH_MAX) {
        const std::string shown = path;
        path += "/" + name;
        openFolder(path);
        if (!messages_.empty()) {
            path = shown;
            break;
        }
        ASSERT_EQ(form_->DirList().path(), path);
    }
    ASSERT_EQ(messages_.size(), 1u) << "the folder below the longest path can't be opened";
    EXPECT_TRUE(messages_[0].contains("File name too long")) << messages_[0].toStdString();
    EXPECT_EQ(form_->DirList().path(), path) << "the list stays on the last folder it reached";
    EXPECT_EQ(form_->FileList().path(), path);
    EXPECT_LT(path.size() + name.size() + 1, static_cast<size_t>(PATH_MAX) + name.size() + 1);
}

}  // namespace
}  // namespace viewer::testing
