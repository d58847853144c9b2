// Faults while a file goes to the trash: the record can't be written in full
// or made durable, the move fails, the file vanishes or the trash can't take
// it. Whatever happens the file is either in a trash with a valid record or
// still where it was, no record is left without its file, and the user is
// told. Faults a real file system can't be made to show on demand are
// injected through the trash's system call table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/trash/file_operation.h"
#include "platform/trash/trash_syscalls.h"
#include "tests/platform/trash/trash_record_check.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::ReadFileBytes;
using trashtest::Canonical;
using trashtest::Exists;

constexpr const char* kBytes = "texture bytes";

// What became of the file.
enum class End { InTrash, InPlace, GoneElsewhere };

// The shell's delete-to-trash operation on one file, with its message boxes recorded.
struct Deletion {
    int result = 0;
    std::vector<QString> messages;
};

Deletion DeleteToTrash(const std::string& path) {
    Deletion deletion;
    const std::string names = path + '\0';
    platform::SHFILEOPSTRUCT request{};
    request.wFunc = platform::FO_DELETE;
    request.pFrom = names.c_str();
    request.fFlags = platform::FOF_ALLOWUNDO | platform::FOF_NOCONFIRMATION;
    deletion.result =
        platform::SHFileOperationA(&request, trashtest::RecordMessages(deletion.messages)).error;
    return deletion;
}

// The absolute path of a file, as the home trash records it.
std::string Original(const std::string& path) {
    const size_t slash = path.rfind('/');
    return Canonical(path.substr(0, slash)) + path.substr(slash);
}

// Trashed: the file left its folder, the trash holds it with a record whose
// Path= is `recordedPath`, and nobody was bothered.
void ExpectTrashed(const Deletion& deletion, const std::string& path,
                   const std::string& trashFolder, const std::string& recordedPath) {
    EXPECT_EQ(deletion.result, 0);
    EXPECT_TRUE(deletion.messages.empty());
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(trashtest::HoldsOnly(trashFolder, recordedPath, kBytes));
}

// Not trashed: the file keeps its place and bytes (unless another program
// removed it), the trash holds no trace of it, and one message names the
// file and `reason`.
void ExpectNotTrashed(const Deletion& deletion, End end, const std::string& path,
                      const std::string& trashFolder, const std::string& reason) {
    EXPECT_NE(deletion.result, 0);
    if (end == End::InPlace) {
        EXPECT_EQ(ReadFileBytes(path), kBytes);
    }
    EXPECT_TRUE(trashtest::IsEmpty(trashFolder));
    ASSERT_EQ(deletion.messages.size(), 1u);
    const std::string message = deletion.messages[0].toStdString();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
}

struct InjectedFault {
    std::string label;
    // Changes the system's calls; `path` is the file being trashed.
    std::function<void(platform::TrashSyscalls&, const std::string& path)> inject;
    End end;
    std::string reason;
};

void PrintTo(const InjectedFault& testCase, std::ostream* out) { *out << testCase.label; }

class trash_InjectedFault : public testing::TestWithParam<InjectedFault> {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
};

TEST_P(trash_InjectedFault, NothingIsLostAndTheUserIsTold) {
    const std::string path = work.write("stone.bmp", kBytes);
    platform::TrashSyscalls calls = platform::TrashSyscalls::System();
    GetParam().inject(calls, path);
    Deletion deletion;
    {
        const platform::ScopedOverride<platform::TrashSyscalls> injected(std::move(calls));
        deletion = DeleteToTrash(path);
    }
    if (GetParam().end == End::InTrash)
        ExpectTrashed(deletion, path, home.trashFolder(), Original(path));
    else
        ExpectNotTrashed(deletion, GetParam().end, path, home.trashFolder(), GetParam().reason);
}

// A call that fails with `error` on its first `times` uses, then works.
template <typename Call>
Call FailFirst(Call call, int error, int times = 1) {
    return [call, error, times, count = 0](auto... args) mutable {
        if (count++ < times) {
            errno = error;
            return decltype(call(args...))(-1);
        }
        return call(args...);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Faults, trash_InjectedFault,
    testing::Values(
        InjectedFault{"DiskFullAtTheRecord",
                      [](auto& calls, auto&) { calls.write = FailFirst(calls.write, ENOSPC, 99); },
                      End::InPlace, "No space left on device"},
        InjectedFault{"DiskFullHalfwayThroughTheRecord",
                      [](auto& calls, auto&) {
                          calls.write = [write = calls.write, count = 0](int fd, const void* bytes,
                                                                         size_t size) mutable {
                              if (count++ == 0) return write(fd, bytes, size / 2);
                              errno = ENOSPC;
                              return ssize_t(-1);
                          };
                      },
                      End::InPlace, "No space left on device"},
        InjectedFault{"InterruptedWriteIsResumed",
                      [](auto& calls, auto&) { calls.write = FailFirst(calls.write, EINTR, 3); },
                      End::InTrash, ""},
        InjectedFault{"RecordCannotBeMadeDurable",
                      [](auto& calls, auto&) { calls.fsync = FailFirst(calls.fsync, EIO, 99); },
                      End::InPlace, "Input/output error"},
        InjectedFault{
            "MoveFails",
            [](auto& calls, auto&) { calls.renameat2 = FailFirst(calls.renameat2, EXDEV, 99); },
            End::InPlace, "Invalid cross-device link"},
        InjectedFault{
            "NoNoReplaceRenameOnThisFileSystem",
            [](auto& calls, auto&) { calls.renameat2 = FailFirst(calls.renameat2, EINVAL, 99); },
            End::InTrash, ""},
        InjectedFault{
            "EntryNameTakenMeanwhile",
            [](auto& calls, auto&) { calls.renameat2 = FailFirst(calls.renameat2, EEXIST, 2); },
            End::InTrash, ""},
        InjectedFault{"RemovedByAnotherProgramJustBefore",
                      [](auto& calls, const std::string& path) {
                          calls.renameat2 = [rename = calls.renameat2, path](
                                                int from, const char* name, int to,
                                                const char* entry, unsigned flags) {
                              std::remove(path.c_str());
                              return rename(from, name, to, entry, flags);
                          };
                      },
                      End::GoneElsewhere, "No such file or directory"}),
    [](const auto& info) { return info.param.label; });

// Real faults of the file system: a full disk, a read-only trash, a trash
// folder that is a symlink, a file system whose trash can't be used. They
// need root (mounts); skipped otherwise.
class trash_FileSystemFault : public testing::Test {
  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder base;
    std::string top = Canonical(base.makeFolder("mnt"));
    std::string userTrash = top + "/.Trash-" + std::to_string(getuid());

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "making file system faults needs root";
    }
};

TEST_F(trash_FileSystemFault, FullFileSystemWhileTheRecordIsWritten) {
    trashtest::ScopedTmpfs tmpfs(top);
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.reason();
    const std::string path = trashtest::WriteFile(top + "/stone.bmp", kBytes);
    for (const std::string& folder : {userTrash, userTrash + "/files", userTrash + "/info"})
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Fill the file system to its last byte.
    {
        const int filler = open((top + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'x');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        while (write(filler, block.data(), 1) > 0) {
        }
        close(filler);
    }

    ExpectNotTrashed(DeleteToTrash(path), End::InPlace, path, userTrash, "No space left on device");

    // With room again the same file goes.
    ASSERT_EQ(truncate((top + "/filler").c_str(), 0), 0);
    ExpectTrashed(DeleteToTrash(path), path, userTrash, "stone.bmp");
}

TEST_F(trash_FileSystemFault, ReadOnlyHomeTrash) {
    testsupport::TempFolder work;
    const std::string first = work.write("first.bmp", kBytes);
    ExpectTrashed(DeleteToTrash(first), first, home.trashFolder(), Original(first));
    const std::string trash = home.trashFolder();
    const trashtest::ScopedBindMount readOnly(trash, trash);
    ASSERT_TRUE(readOnly.ok() && readOnly.RemountReadOnly()) << readOnly.reason();
    const std::string path = work.write("stone.bmp", kBytes);

    const Deletion deletion = DeleteToTrash(path);

    EXPECT_NE(deletion.result, 0);
    EXPECT_EQ(ReadFileBytes(path), kBytes);
    EXPECT_TRUE(trashtest::HoldsOnly(
        trash, Canonical(first.substr(0, first.rfind('/'))) + "/first.bmp", kBytes));
    ASSERT_EQ(deletion.messages.size(), 1u);
    EXPECT_TRUE(deletion.messages[0].contains("Read-only file system"));
}

TEST_F(trash_FileSystemFault, HomeTrashFilesFolderThatIsASymlink) {
    testsupport::TempFolder work;
    const std::string decoy = base.makeFolder("decoy");
    ASSERT_EQ(mkdir(home.trashFolder().c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home.trashFolder() + "/info").c_str(), 0700), 0);
    ASSERT_EQ(symlink(decoy.c_str(), (home.trashFolder() + "/files").c_str()), 0);
    const std::string path = work.write("stone.bmp", kBytes);

    const Deletion deletion = DeleteToTrash(path);

    EXPECT_NE(deletion.result, 0);
    EXPECT_EQ(ReadFileBytes(path), kBytes);
    EXPECT_TRUE(trashtest::Entries(decoy).empty());
    EXPECT_TRUE(trashtest::Entries(home.trashFolder() + "/info").empty());
    ASSERT_EQ(deletion.messages.size(), 1u);
    EXPECT_TRUE(deletion.messages[0].contains("symlink")) << deletion.messages[0].toStdString();
}

TEST_F(trash_FileSystemFault, FileSystemWhoseTrashIsNoFolder) {
    trashtest::ScopedTmpfs tmpfs(top);
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.reason();
    const std::string path = trashtest::WriteFile(top + "/stone.bmp", kBytes);
    trashtest::WriteFile(userTrash, "a file where the trash must go");

    ExpectNotTrashed(DeleteToTrash(path), End::InPlace, path, userTrash, "is not a folder");
    EXPECT_EQ(ReadFileBytes(userTrash), "a file where the trash must go");
}

}  // namespace
