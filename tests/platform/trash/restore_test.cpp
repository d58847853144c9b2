// Putting a trashed file back: home and top-folder trashes, names the trash
// changed, every reason it can't go back, and a crash between the move and
// the removal of the record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/failure.h"
#include "platform/trash/trash.h"
#include "platform/trash/trash_restore.h"
#include "platform/trash/trash_syscalls.h"
#include "tests/platform/trash/trash_record_check.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::TrashEntry;
using testsupport::ReadFileBytes;
using trashtest::Canonical;
using trashtest::Exists;

// The tests trash a file, keep the returned TrashEntry, change something around it and then
// restore from that entry, checking both the original place and the trash afterwards. Trash and
// RestoreFailure wrap the two calls: the first throws if there is no entry, the second turns a
// refusal into text that can be compared. Refusals and crashes are tables of cases, each carrying
// a function that does the damage. Crashes run in a forked child whose system call table is
// replaced, so the parent survives to inspect what is left.
constexpr const char* kBytes = "texture bytes";

// Trashes `path` and returns the entry the trash made for it.
TrashEntry Trash(const std::string& path) {
    const platform::TrashResult result = platform::MoveToTrash(path);
    // Throws because gtest's ASSERT macros work only in functions returning void.
    if (!result.trashed) throw std::runtime_error("no entry for " + path + ": " + result.error);
    return result;
}

// The text of the failure a restore throws, empty when it put the file back.
std::string RestoreFailure(const TrashEntry& entry) {
    // Only a platform::Failure counts as a refusal; any other exception passes through and fails
    // the test.
    try {
        platform::RestoreFromTrash(entry);
        return {};
    } catch (const platform::Failure& failure) {
        return failure.what();
    }
}

class trash_Restore : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    // Declared after work because it is built from work's path.
    std::string folder = Canonical(work.path());
};

TEST_F(trash_Restore, HomeTrashEntryGoesBackAndLeavesNoTrace) {
    const std::string path = work.write("stone.bmp", kBytes);
    const TrashEntry entry = Trash(path);
    EXPECT_EQ(entry.originalPath, folder + "/stone.bmp");
    EXPECT_EQ(entry.trashFolder, home.trashFolder());
    // The entry holds the record's text byte for byte; the cases with a changed record below
    // depend on that.
    EXPECT_EQ(entry.infoText, ReadFileBytes(entry.trashFolder + "/info/stone.bmp.trashinfo"));

    EXPECT_EQ(RestoreFailure(entry), "");
    EXPECT_EQ(ReadFileBytes(path), kBytes);
    EXPECT_TRUE(trashtest::IsEmpty(home.trashFolder()));
}

TEST_F(trash_Restore, AFailedTrashNamesNoEntry) {
    const platform::TrashResult failed = platform::MoveToTrash(folder + "/missing.bmp");
    EXPECT_FALSE(failed.trashed);
    // All three have to be empty, so that nothing left from the attempt could be taken for an
    // entry.
    EXPECT_TRUE(failed.trashFolder.empty() && failed.entryName.empty() && failed.infoText.empty())
        << "a failed trash named an entry";
}

TEST_F(trash_Restore, TopFolderTrashEntryGoesBack) {
    const std::string top = Canonical(work.makeFolder("mnt"));
    // Destroyed before the fixture's work folder, in which it is mounted.
    trashtest::ScopedTmpfs tmpfs(top);
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.reason();
    const std::string path = trashtest::WriteFile(top + "/tile.gif", kBytes);
    const TrashEntry entry = Trash(path);
    ASSERT_EQ(entry.trashFolder, top + "/.Trash-" + std::to_string(getuid()));
    // In a top-folder trash the path is relative to the mount's top: "tile.gif", not the full
    // path. The date that follows varies, so only the start is compared.
    ASSERT_TRUE(entry.infoText.starts_with("[Trash Info]\nPath=tile.gif\n"));

    EXPECT_EQ(RestoreFailure(entry), "");
    EXPECT_EQ(ReadFileBytes(path), kBytes);
    EXPECT_TRUE(trashtest::IsEmpty(entry.trashFolder));
}

TEST_F(trash_Restore, ShortenedAndUniqueMadeNamesGoBackUnderTheirOwnNames) {
    // NAME_MAX - 4 and the 4 bytes of ".bmp" make the longest valid name, which leaves no room for
    // ".trashinfo" and forces a shorter entry name.
    const std::string longName = std::string(NAME_MAX - 4, 'w') + ".bmp";
    const std::string a = work.write("a/" + longName, "long");
    const std::string first = work.write("a/stone.bmp", "first");
    // The same name in another folder, so the two collide in the trash though not in their own
    // places.
    const std::string second = work.write("b/stone.bmp", "second");
    const TrashEntry longEntry = Trash(a);
    // The order matters: the first keeps "stone.bmp" and the second has to become "stone.2.bmp".
    const TrashEntry firstEntry = Trash(first);
    const TrashEntry secondEntry = Trash(second);
    ASSERT_NE(longEntry.entryName, longName);
    ASSERT_EQ(secondEntry.entryName, "stone.2.bmp");

    // Newest first, so "stone.2.bmp" has to go back as "stone.bmp" while an entry of that name is
    // still in the trash.
    for (const TrashEntry* entry : {&secondEntry, &firstEntry, &longEntry})
        EXPECT_EQ(RestoreFailure(*entry), "");
    EXPECT_EQ(ReadFileBytes(a), "long");
    EXPECT_EQ(ReadFileBytes(first), "first");
    EXPECT_EQ(ReadFileBytes(second), "second");
    EXPECT_TRUE(trashtest::IsEmpty(home.trashFolder()));
}

// Something happened to the entry or its place after it was trashed.
struct Refusal {
    std::string label;
    // Runs between the trashing and the restore. An ASSERT that fails in it leaves only this
    // function, though the test is still marked failed.
    std::function<void(const TrashEntry& entry)> happen;
    // A part of the message, not all of it; the test also looks for the quoted original path.
    std::string reason;
    // When false, the case itself took away the file, the record or both, and the trash isn't
    // checked afterwards.
    bool entryStays;  // the trash still holds the file and its record
};

void PrintTo(const Refusal& testCase, std::ostream* out) { *out << testCase.label; }

class trash_RestoreRefused : public trash_Restore, public testing::WithParamInterface<Refusal> {};

TEST_P(trash_RestoreRefused, SaysWhyAndMovesNothing) {
    // Kept in a subfolder so that a case can remove or replace its folder without touching the
    // work folder. Once the file is trashed, "sub" is empty and rmdir works.
    const std::string path = work.write("sub/stone.bmp", kBytes);
    const TrashEntry entry = Trash(path);
    GetParam().happen(entry);
    // Read after the case has run: a rewritten record has to stay as the other program left it,
    // not return to its first text. Some cases have removed it, hence the check.
    const std::string infoBefore =
        Exists(entry.trashFolder + "/info/stone.bmp.trashinfo")
            ? ReadFileBytes(entry.trashFolder + "/info/stone.bmp.trashinfo")
            : std::string();
    // True for a new file or folder at the place, and also where another program has already
    // restored the file.
    const bool placeTaken = Exists(path);
    const std::string placeBytes = placeTaken ? ReadFileBytes(path) : std::string();

    const std::string failure = RestoreFailure(entry);

    EXPECT_NE(failure.find("\"" + entry.originalPath + "\""), std::string::npos) << failure;
    EXPECT_NE(failure.find(GetParam().reason), std::string::npos) << failure;
    // Holds in both directions: nothing may appear at a free place, and what occupies a taken one
    // may not vanish.
    ASSERT_EQ(Exists(path), placeTaken);
    if (placeTaken) {
        EXPECT_EQ(ReadFileBytes(path), placeBytes);
    }
    if (GetParam().entryStays) {
        // Shows that the refusal came before any move: file and record are both as they were.
        EXPECT_EQ(ReadFileBytes(entry.trashFolder + "/files/stone.bmp"), kBytes);
        EXPECT_EQ(ReadFileBytes(entry.trashFolder + "/info/stone.bmp.trashinfo"), infoBefore);
    }
}

// Cuts at the last slash: "/w/sub/stone.bmp" gives "/w/sub".
std::string FolderOf(const TrashEntry& entry) {
    return entry.originalPath.substr(0, entry.originalPath.rfind('/'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, trash_RestoreRefused,
    testing::Values(
        Refusal{"NameTaken",
                [](const TrashEntry& entry) { trashtest::WriteFile(entry.originalPath, "new"); },
                "a file named \"stone.bmp\" is in its folder now", true},
        Refusal{
            "NameTakenByAFolder",
            [](const TrashEntry& entry) { ASSERT_EQ(mkdir(entry.originalPath.c_str(), 0700), 0); },
            "a file named \"stone.bmp\" is in its folder now", true},
        Refusal{"FolderGone",
                [](const TrashEntry& entry) { ASSERT_EQ(rmdir(FolderOf(entry).c_str()), 0); },
                "no longer exists", true},
        Refusal{"FolderReplacedByAFile",
                [](const TrashEntry& entry) {
                    ASSERT_EQ(rmdir(FolderOf(entry).c_str()), 0);
                    trashtest::WriteFile(FolderOf(entry), "file");
                },
                "no longer exists", true},
        Refusal{"FolderReplacedByASymlinkToAnotherFolder",
                [](const TrashEntry& entry) {
                    // The link leads to a real, writable folder, so a restore that followed it
                    // would succeed and put the file in "sub-elsewhere". The refusal has to come
                    // from noticing the link.
                    const std::string folder = FolderOf(entry);
                    ASSERT_EQ(std::rename(folder.c_str(), (folder + "-moved").c_str()), 0);
                    ASSERT_EQ(mkdir((folder + "-elsewhere").c_str(), 0700), 0);
                    ASSERT_EQ(symlink((folder + "-elsewhere").c_str(), folder.c_str()), 0);
                },
                "was replaced by a symbolic link since", true},
        Refusal{"FolderReplacedByAnotherFolder",
                [](const TrashEntry& entry) {
                    const std::string folder = FolderOf(entry);
                    // Renamed rather than removed: while the old folder exists, the new one can't
                    // be given its inode number, so the two are sure to differ under the same
                    // path.
                    ASSERT_EQ(std::rename(folder.c_str(), (folder + "-moved").c_str()), 0);
                    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
                },
                "was replaced by another folder since", true},
        Refusal{"RestoredByAnotherProgram",
                [](const TrashEntry& entry) {
                    // Here the place is taken by the restored file itself, yet the reason has to
                    // be that the entry is gone, not that the name is in use.
                    ASSERT_EQ(std::rename((entry.trashFolder + "/files/stone.bmp").c_str(),
                                          entry.originalPath.c_str()),
                              0);
                    std::remove((entry.trashFolder + "/info/stone.bmp.trashinfo").c_str());
                },
                "no longer in the trash", false},
        Refusal{"TrashEmptied",
                [](const TrashEntry& entry) {
                    std::remove((entry.trashFolder + "/files/stone.bmp").c_str());
                    std::remove((entry.trashFolder + "/info/stone.bmp.trashinfo").c_str());
                },
                "no longer in the trash", false},
        Refusal{"RecordGone",
                [](const TrashEntry& entry) {
                    // The file is still under files/, but without its record it no longer counts
                    // as an entry.
                    std::remove((entry.trashFolder + "/info/stone.bmp.trashinfo").c_str());
                },
                "no longer in the trash", false},
        Refusal{"TrashFolderGone",
                [](const TrashEntry& entry) { std::filesystem::remove_all(entry.trashFolder); },
                "no longer in the trash", false},
        Refusal{
            "RecordRewritten",
            [](const TrashEntry& entry) {
                // Names another place, to which the file must not go; the test expects a refusal
                // and the new record left untouched.
                trashtest::WriteFile(
                    entry.trashFolder + "/info/stone.bmp.trashinfo",
                    "[Trash Info]\nPath=/elsewhere/stone.bmp\nDeletionDate=2001-01-01T00:00:00\n");
            },
            "was changed by another program", true},
        Refusal{"RecordExtended",
                [](const TrashEntry& entry) {
                    // The old text is still there in full with one line added, so comparing only
                    // the path or the beginning wouldn't notice the change.
                    trashtest::WriteFile(entry.trashFolder + "/info/stone.bmp.trashinfo",
                                         entry.infoText + "X-Note=1\n");
                },
                "was changed by another program", true}),
    [](const auto& info) { return info.param.label; });

TEST_F(trash_Restore, ReadOnlyFolderIsRefusedAndMovesNothing) {
    const std::string top = Canonical(work.makeFolder("mnt"));
    trashtest::ScopedTmpfs tmpfs(top);
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.reason();
    const std::string path = trashtest::WriteFile(top + "/tile.gif", kBytes);
    const TrashEntry entry = Trash(path);
    // Only after the trashing, which needs to write to this mount. Reading still works, so the
    // entry can be found and only the move back is impossible.
    ASSERT_TRUE(tmpfs.RemountReadOnly());

    const std::string failure = RestoreFailure(entry);

    EXPECT_NE(failure.find("can't be written: Read-only file system"), std::string::npos)
        << failure;
    EXPECT_FALSE(Exists(path));
    // The expected path is the relative "tile.gif", as this record lies in a top-folder trash.
    EXPECT_TRUE(trashtest::HoldsOnly(entry.trashFolder, "tile.gif", kBytes));
}

// The process dies at one of the restore's system calls; what it leaves must
// be a file either in the trash with its record or back in place.
struct Crash {
    std::string label;
    // Replaces one call in the table with a function that ends the process; the others stay real.
    std::function<void(platform::TrashSyscalls&)> inject;
    // Decided by the rename: false if the process dies in its stead, true if it dies after it.
    bool backInPlace;
};

void PrintTo(const Crash& testCase, std::ostream* out) { *out << testCase.label; }

class trash_RestoreCrash : public trash_Restore, public testing::WithParamInterface<Crash> {};

// Differs from the 0 of a child that got through the restore and from the -1 for one ended by a
// signal, so it proves that the injected call was reached.
constexpr int kDied = 77;

// Runs the restore in a child process that dies where the injection says.
int RestoreInChild(const TrashEntry& entry,
                   const std::function<void(platform::TrashSyscalls&)>& inject) {
    // The child works on its own copy of memory, so its replaced calls don't affect the parent,
    // while both see the same files.
    const pid_t child = fork();
    if (child == 0) {
        platform::TrashSyscalls calls = platform::TrashSyscalls::System();
        inject(calls);
        // Has to stay alive during the restore, as the replacement lasts only as long as this
        // object.
        const platform::ScopedOverride<platform::TrashSyscalls> injected(std::move(calls));
        RestoreFailure(entry);
        // Leaves without running destructors; otherwise the child would clean up the fixture's
        // folders, which the parent has yet to check, and carry on with the tests.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(trash_RestoreCrash, LeavesTheFileInTheTrashWithItsRecordOrBackInPlace) {
    const std::string path = work.write("stone.bmp", kBytes);
    const TrashEntry entry = Trash(path);

    // Without this check, a restore that refused early would leave the file in the trash and pass
    // as a crash before the move.
    ASSERT_EQ(RestoreInChild(entry, GetParam().inject), kDied);

    if (GetParam().backInPlace) {
        EXPECT_EQ(ReadFileBytes(path), kBytes);
        // Only files/ has to be empty: the process died before it could remove the record, which
        // may remain.
        EXPECT_TRUE(trashtest::Entries(home.trashFolder() + "/files").empty());
    } else {
        EXPECT_FALSE(Exists(path));
        // This is the home trash, so the record is expected to hold the full original path.
        EXPECT_TRUE(trashtest::HoldsOnly(home.trashFolder(), entry.originalPath, kBytes));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, trash_RestoreCrash,
    testing::Values(Crash{"BeforeTheMove",
                          [](platform::TrashSyscalls& calls) {
                              // The return type is spelled out because _exit returns nothing and
                              // the lambda would otherwise be deduced as void, which doesn't fit
                              // the table.
                              calls.renameat2 = [](int, const char*, int, const char*,
                                                   unsigned) -> int { _exit(kDied); };
                          },
                          false},
                    Crash{"BetweenTheMoveAndTheRecord",
                          [](platform::TrashSyscalls& calls) {
                              // The rename stays real, so the file is already back when the
                              // removal of the record ends the process.
                              calls.unlinkat = [](int, const char*, int) -> int { _exit(kDied); };
                          },
                          true}),
    [](const auto& info) { return info.param.label; });

TEST_F(trash_Restore, ARecordThatCannotBeRemovedStillLeavesTheFileBack) {
    const std::string path = work.write("stone.bmp", kBytes);
    const TrashEntry entry = Trash(path);
    platform::TrashSyscalls calls = platform::TrashSyscalls::System();
    calls.unlinkat = [](int, const char*, int) {
        // Fails like a disk error. The call returns instead of ending the process, so this test
        // needs no child.
        errno = EIO;
        return -1;
    };
    const platform::ScopedOverride<platform::TrashSyscalls> injected(std::move(calls));

    // An empty text means success: once the file is back, a leftover record is no reason to report
    // a failure.
    EXPECT_EQ(RestoreFailure(entry), "");
    EXPECT_EQ(ReadFileBytes(path), kBytes);
    // Looks at files/ alone, since the record can't have been removed here.
    EXPECT_TRUE(trashtest::Entries(home.trashFolder() + "/files").empty());
}

}  // namespace
