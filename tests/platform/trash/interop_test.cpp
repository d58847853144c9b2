// What we put in the trash, the desktop's own tools list and restore: gio
// (through gvfs, on a private session bus) and trash-cli; what we put back
// they no longer list.
#include <gtest/gtest.h>

#include <QFile>
#include <climits>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/trash/trash.h"
#include "platform/trash/trash_info.h"
#include "platform/trash/trash_restore.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::MoveToTrash;
using platform::TrashResult;
using testsupport::ReadFileBytes;
using trashtest::Canonical;
using trashtest::Entries;
using trashtest::Exists;
using trashtest::Missing;
using trashtest::RunTool;
using trashtest::ToolRun;

// Each test trashes files through MoveToTrash in this process, then runs a desktop tool as a child
// process against the same trash and compares its output, the restored bytes and what is left in
// the trash. The fixture gives a home trash and a work folder, and a parameterized subclass
// repeats the trash-cli round trip on a separate mount. A tool that isn't installed skips the test
// instead of failing it.
class trash_Interop : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    // Has to stay below work, whose path it reads when the members are built in order. The tools'
    // output is compared with this canonical form as text.
    std::string folder = Canonical(work.path());
};

TEST_F(trash_Interop, GioListsAndRestoresFromTheHomeTrash) {
    if (Missing("gio") || Missing("dbus-run-session") || !QFile::exists("/usr/libexec/gvfsd-trash"))
        GTEST_SKIP() << "needs gio, dbus-run-session and gvfs (packages libglib2.0-bin, "
                        "dbus-daemon, gvfs)";
    // ASCII only: gio 2.74 restores a non-ASCII original path under its
    // \x-escaped display form, also for files it trashed itself.
    const std::string name = "stone 50% #2.bmp";
    // The explicit count of 5 keeps the bytes after the NUL; without it the string would end at
    // "BM".
    const std::string path = work.write(name, std::string("BM\0\x01\xFF", 5));
    const TrashResult result = MoveToTrash(path);
    ASSERT_TRUE(result.trashed) << result.error;

    // Each call gets a bus of its own that ends with the command, so the listing and the later
    // restore share only what is on disk.
    const ToolRun list = RunTool("dbus-run-session", {"--", "gio", "trash", "--list"}, folder);
    ASSERT_EQ(list.exitCode, 0) << list.output;
    // The tab and the newline pin the whole original path, so a longer path or an escaped name
    // doesn't match.
    EXPECT_NE(list.output.find("\t" + folder + "/" + name + "\n"), std::string::npos)
        << list.output;

    // The URI names the entry in the trash, not the original file. It has to be encoded: a raw "#"
    // would start a fragment and a raw "%" an escape.
    const QString uri =
        QString::fromStdString("trash:///" + platform::PercentEncodePath(result.entryName));
    const ToolRun restore =
        RunTool("dbus-run-session", {"--", "gio", "trash", "--restore", uri}, folder);
    ASSERT_EQ(restore.exitCode, 0) << restore.output;
    EXPECT_EQ(ReadFileBytes(path), std::string("BM\0\x01\xFF", 5));
    // A restored file has to take its record along, or the trash would keep a record without a
    // file.
    EXPECT_TRUE(Entries(home.trashFolder() + "/info").empty());
}

TEST_F(trash_Interop, TrashCliListsAndRestoresALongNameUnderItsFullName) {
    if (Missing("trash-list") || Missing("trash-restore"))
        GTEST_SKIP() << "needs trash-cli (package trash-cli)";
    // 8 bytes, NAME_MAX - 12 and 4 add up to exactly NAME_MAX, 255 on Linux: valid for the file,
    // but 265 with ".trashinfo" added, so the record can't carry this name.
    const std::string name = "gr\xC3\xA8s %#" + std::string(NAME_MAX - 12, 'w') + ".bmp";
    const std::string path = work.write(name, "long name");
    const TrashResult result = MoveToTrash(path);
    ASSERT_TRUE(result.trashed) << result.error;
    // Guards the point of the test: with an unchanged entry name, the listing below wouldn't show
    // that the full name comes from the record.
    ASSERT_NE(result.entryName, name);

    const ToolRun list = RunTool("trash-list", {}, folder);
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find(" " + folder + "/" + name + "\n"), std::string::npos) << list.output;

    // trash-restore offers the files trashed from the folder it runs in and reads a number from
    // its input; 0 picks the only one.
    const ToolRun restore = RunTool("trash-restore", {}, folder, "0\n");
    ASSERT_EQ(restore.exitCode, 0) << restore.output;
    EXPECT_EQ(ReadFileBytes(path), "long name");
    EXPECT_TRUE(Entries(home.trashFolder() + "/files").empty());
}

// A mount other than the home trash's: another file system, or the home
// trash's own reached through a bind mount.
struct OtherMount {
    // Becomes the end of the test's name, so letters, digits and underscores only.
    std::string label;
    // A factory, because the parameters are built before any fixture and its work folder exist.
    // The caller owns the mount.
    std::function<std::unique_ptr<trashtest::ScopedMount>(const testsupport::TempFolder& work,
                                                          const std::string& top)>
        mount;
};

// gtest finds this by argument lookup; without it a failing case would be shown as raw bytes.
void PrintTo(const OtherMount& mount, std::ostream* out) { *out << mount.label; }

class trash_InteropOtherMount : public trash_Interop,
                                public testing::WithParamInterface<OtherMount> {};

TEST_P(trash_InteropOtherMount, TrashCliFindsTheTopFolderTrashOfTheMount) {
    if (Missing("trash-list") || Missing("trash-restore"))
        GTEST_SKIP() << "needs trash-cli (package trash-cli)";
    const std::string top = Canonical(work.makeFolder("mnt"));
    // A local of the test body, so it is destroyed before the fixture's work folder, which
    // contains the mount point.
    const std::unique_ptr<trashtest::ScopedMount> mount = GetParam().mount(work, top);
    if (!mount->ok()) GTEST_SKIP() << mount->reason();
    // Written only after mounting; a file put there earlier would be hidden beneath the mount.
    const std::string path = trashtest::WriteFile(top + "/tile 1.gif", "GIF89a");
    const TrashResult result = MoveToTrash(path);
    ASSERT_TRUE(result.trashed) << result.error;
    // A rename can't cross mounts, so the file goes to a trash at the mount's top, such as
    // mnt/.Trash-1000 for user 1000.
    ASSERT_EQ(result.trashFolder, top + "/.Trash-" + std::to_string(getuid()));

    const ToolRun list = RunTool("trash-list", {}, folder);
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find(" " + path + "\n"), std::string::npos) << list.output;

    // Runs in the mount's top folder, since the file was trashed from there and not from the
    // fixture's folder.
    const ToolRun restore = RunTool("trash-restore", {}, top, "0\n");
    ASSERT_EQ(restore.exitCode, 0) << restore.output;
    EXPECT_EQ(ReadFileBytes(path), "GIF89a");
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, trash_InteropOtherMount,
    testing::Values(OtherMount{"Tmpfs",
                               [](const testsupport::TempFolder&, const std::string& top) {
                                   return std::make_unique<trashtest::ScopedTmpfs>(top);
                               }},
                    OtherMount{"BindMount",
                               [](const testsupport::TempFolder& work, const std::string& top) {
                                   // A bind mount keeps the device number of its source, yet a
                                   // rename across it still fails with EXDEV, so comparing devices
                                   // alone wouldn't tell it apart.
                                   return std::make_unique<trashtest::ScopedBindMount>(
                                       work.makeFolder("source"), top);
                               }}),
    [](const auto& info) { return info.param.label; });

// Two files trashed, the newer put back: the tool lists only the older.
TEST_F(trash_Interop, ToolsNoLongerListAFilePutBack) {
    // Either tool is enough to run the test; each block below runs only if its own tool is there.
    const bool gio = !Missing("gio") && !Missing("dbus-run-session") &&
                     QFile::exists("/usr/libexec/gvfsd-trash");
    const bool trashCli = !Missing("trash-list");
    if (!gio && !trashCli) GTEST_SKIP() << "needs gio with gvfs or trash-cli";
    // The control: finding this file in the list shows that the tool did read the trash, so the
    // other's absence means something.
    const std::string kept = work.write("kept 1.bmp", "kept");
    const std::string back = work.write("back 1.bmp", std::string("BM\0\x02\xFE", 5));
    ASSERT_TRUE(MoveToTrash(kept).trashed);
    const platform::TrashResult entry = MoveToTrash(back);
    ASSERT_TRUE(entry.trashed);

    // Throws when it refuses, which fails the test here.
    platform::RestoreFromTrash(entry);

    EXPECT_EQ(ReadFileBytes(back), std::string("BM\0\x02\xFE", 5));
    if (gio) {
        const ToolRun list = RunTool("dbus-run-session", {"--", "gio", "trash", "--list"}, folder);
        ASSERT_EQ(list.exitCode, 0) << list.output;
        EXPECT_NE(list.output.find("\t" + folder + "/kept 1.bmp\n"), std::string::npos)
            << list.output;
        // Looks for the bare name, so a line giving it under any folder fails too.
        EXPECT_EQ(list.output.find("back 1.bmp"), std::string::npos) << list.output;
    }
    if (trashCli) {
        const ToolRun list = RunTool("trash-list", {}, folder);
        ASSERT_EQ(list.exitCode, 0) << list.output;
        EXPECT_NE(list.output.find(" " + folder + "/kept 1.bmp\n"), std::string::npos)
            << list.output;
        EXPECT_EQ(list.output.find("back 1.bmp"), std::string::npos) << list.output;
    }
}

}  // namespace
