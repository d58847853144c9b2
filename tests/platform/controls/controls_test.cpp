// The navigation controls on real temporary folders: what the lists show,
// in which order, and the nested Change events the main window relies on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/core/mount_table.h"
#include "platform/core/test_seam.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/dir_list_box.h"
#include "platform/forms/drive_list_box.h"
#include "platform/forms/file_list_box.h"
#include "tests/support/own_drives.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

std::vector<std::string> Names(const FileListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        names.push_back(list.model()->index(i, 0).data().toString().toStdString());
    return names;
}

std::vector<std::string> Folders(const DirListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i)
        names.push_back(list.item(i)->text().trimmed().toStdString());
    return names;
}

TEST(FileListBoxTest, ListsMatchingFilesWithoutRegardToCaseInNaturalOrder) {
    testsupport::TempFolder folder;
    for (const char* name : {"tex10.BMP", "tex2.bmp", "Tex1.bmp", "a.Gif", "b.jpg", ".hidden.bmp",
                             "note.txt", "noext"})
        folder.write(name, "x");
    folder.makeFolder("folder.bmp");
    ASSERT_EQ(symlink("tex2.bmp", folder.file("link.bmp").c_str()), 0);
    ASSERT_EQ(symlink("missing.bmp", folder.file("dangling.bmp").c_str()), 0);
    ASSERT_EQ(symlink("folder.bmp", folder.file("dirlink.bmp").c_str()), 0);

    FileListBox list;
    list.setPattern("*.bmp;*.GIF");
    list.setPath(folder.path());
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"a.Gif", "link.bmp", "Tex1.bmp", "tex2.bmp", "tex10.BMP"}));
    list.setPattern("*.*");
    EXPECT_EQ(Names(list).size(), 8u) << "every regular file, with or without a dot";
    list.setPattern("tex?.bmp");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Tex1.bmp", "tex2.bmp"}));
}

TEST(FileListBoxTest, NamesThatAreNotUtf8AreListedAndKeptAsBytes) {
    testsupport::TempFolder folder;
    const std::string name = "caf\xe9.bmp";  // Latin-1, not UTF-8
    folder.write(name, "x");
    FileListBox list;
    list.setPath(folder.path());
    ASSERT_EQ(list.listCount(), 1);
    list.setListIndex(0);
    EXPECT_EQ(list.fileName(), name);
}

TEST(FileListBoxTest, SettingPathOrPatternLeavesNothingSelectedAndAFailureChangesNothing) {
    testsupport::TempFolder folder;
    folder.write("a.bmp", "x");
    folder.write("b.bmp", "x");
    FileListBox list;
    list.setPath(folder.path());
    list.setListIndex(1);
    EXPECT_EQ(list.fileName(), "b.bmp");
    list.setPattern("*.bmp");
    EXPECT_EQ(list.listIndex(), -1);
    list.setListIndex(0);
    list.refresh();
    EXPECT_EQ(list.fileName(), "");
    EXPECT_THROW(list.setPath(folder.file("missing")), Failure);
    EXPECT_EQ(list.path(), folder.path());
    EXPECT_EQ(list.listCount(), 2);
    EXPECT_THROW(list.setListIndex(2), Failure);
}

TEST(FileListBoxTest, AnOrderOfTheCallersHoldsForEveryReadingAndKeepsTheSelection) {
    testsupport::TempFolder folder;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) folder.write(name, "x");
    FileListBox list;
    list.setPath(folder.path());
    list.setListIndex(0);
    std::string last = "c.bmp";  // listed first, then the others in reverse
    list.setOrder([&](const std::string& a, const std::string& b) {
        return (a == last) != (b == last) ? a == last : a > b;
    });
    EXPECT_EQ(list.listedNames(), (std::vector<std::string>{"c.bmp", "b.bmp", "a.bmp"}));
    EXPECT_EQ(list.fileName(), "a.bmp");
    last = "a.bmp";
    list.reorder();
    EXPECT_EQ(list.listedNames(), (std::vector<std::string>{"a.bmp", "c.bmp", "b.bmp"}));
    EXPECT_EQ(list.fileName(), "a.bmp");
    folder.write("d.bmp", "x");
    EXPECT_TRUE(list.readAgain());
    EXPECT_EQ(list.listedNames(), (std::vector<std::string>{"a.bmp", "d.bmp", "c.bmp", "b.bmp"}));
    list.setOrder({});
    EXPECT_EQ(list.listedNames(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
    EXPECT_EQ(list.fileName(), "a.bmp");
}

TEST(FileListBoxTest, OnlyTheUsersSelectionRaisesClick) {
    testsupport::TempFolder folder;
    folder.write("a.bmp", "x");
    FileListBox list;
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    list.setPath(folder.path());
    list.setListIndex(0);
    EXPECT_EQ(clicks, 0);
}

// "/", then the name of each folder down to `path`.
std::vector<std::string> NamesDownTo(const std::string& path) {
    std::vector<std::string> names{"/"};
    for (size_t start = 1; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::vector<std::string> Joined(std::vector<std::string> names, std::vector<std::string> more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

TEST(DirListBoxTest, ShowsThePathDownFromTheTopThenVisibleSubfoldersSorted) {
    testsupport::TempFolder folder;
    for (const char* name : {"b", "A", "c10", "c9", ".hidden"}) folder.makeFolder(name);
    folder.write("file", "x");
    // Even on a drive of its own, the way up stays in the list.
    const ScopedOverride<MountTableOverride> drives(testsupport::OwnDrives({"/", folder.path()}));
    DirListBox list;
    list.setPath(folder.path() + "/c9/../");
    EXPECT_EQ(list.path(), folder.path());
    EXPECT_EQ(Folders(list), Joined(NamesDownTo(folder.path()), {"A", "b", "c9", "c10"}));
    list.setPath(folder.file("b"));
    EXPECT_EQ(Folders(list), NamesDownTo(folder.file("b")));
}

TEST(DirListBoxTest, AFolderThatCannotBeReadFailsAndKeepsTheList) {
    testsupport::TempFolder folder;
    DirListBox list;
    list.setPath(folder.path());
    const int entries = list.count();
    EXPECT_THROW(list.setPath(folder.file("missing")), Failure);
    EXPECT_EQ(list.path(), folder.path());
    EXPECT_EQ(list.count(), entries);
}

TEST(ChainTest, DriveThenFolderThenFileListEachRaisedNestedFromCode) {
    testsupport::TempFolder driveA, driveB;
    driveA.write("a.bmp", "x");
    driveB.makeFolder("sub");
    driveB.write("sub/b.bmp", "x");
    const ScopedOverride<MountTableOverride> ownDrives(
        testsupport::OwnDrives({"/", driveA.path(), driveB.path()}));
    DriveListBox drives;
    DirListBox folders;
    FileListBox files;
    std::vector<std::string> events;
    drives.onChange = [&] {
        events.push_back("drive");
        folders.setDrive(drives.drive());
        events.push_back("drive done");
    };
    folders.onChange = [&] {
        events.push_back("folder");
        files.setPath(folders.path());
    };

    drives.setDrive(driveA.path() + "/a.bmp");
    EXPECT_EQ(events, (std::vector<std::string>{"drive", "folder", "drive done"}));
    EXPECT_EQ(Names(files), std::vector<std::string>{"a.bmp"});

    // Each drive keeps its own current folder.
    drives.setDrive(driveB.path());
    folders.setPath(driveB.file("sub"));
    drives.setDrive(driveA.path());
    EXPECT_EQ(folders.path(), driveA.path());
    events.clear();
    drives.setDrive(driveB.path());
    EXPECT_EQ(folders.path(), driveB.file("sub"));
    EXPECT_EQ(Names(files), std::vector<std::string>{"b.bmp"});
    // Choosing the drive it already has raises nothing, nor does following a path.
    events.clear();
    drives.setDrive(driveB.file("sub"));
    drives.followPath(driveA.path());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(drives.drive(), driveA.path());
    EXPECT_EQ(drives.currentText().toStdString(), driveA.path());
}

TEST(ComboBoxTest, SettingTheIndexRaisesClickAndItsFailureReachesTheCaller) {
    ComboBox combo("Combo1");
    EXPECT_EQ(combo.currentText(), "Combo1");
    combo.addEntry("one");
    combo.addEntry("two");
    int clicks = 0;
    combo.onClick = [&] {
        ++clicks;
        if (combo.listIndex() == 1) throw Failure("refused");
    };
    combo.setListIndex(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_THROW(combo.setListIndex(1), Failure);
    EXPECT_EQ(combo.entry(1), "two");
}

}  // namespace
}  // namespace platform
