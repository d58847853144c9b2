// Moves into the trash killed on the way (SIGKILL, through the trash's system
// call table), and the clean-up at the next start that settles what they
// left: a record without its file goes, a file in the trash keeps its record,
// and nothing the program did not write is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/trash/trash.h"
#include "platform/trash/trash_journal.h"
#include "platform/trash/trash_syscalls.h"
#include "tests/platform/trash/trash_record_check.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::ReadFileBytes;
using trashtest::Canonical;
using trashtest::Entries;
using trashtest::Exists;
using trashtest::WriteFile;

constexpr const char* kBytes = "texture bytes";
// Not UTF-8, and with a newline: the journal keeps names as bytes.
const std::string kName = "st\xFFne\n1.bmp";

// Where a move into the trash is killed.
enum class KilledAt { RecordWrite, BeforeTheMove, AfterTheMove };

// Moves `path` to the trash in a child process that is killed at `when`;
// true when it died so.
bool MoveKilled(const std::string& path, KilledAt when) {
    const pid_t child = fork();
    if (child == 0) {
        platform::TrashSyscalls calls = platform::TrashSyscalls::System();
        calls.renameat2 = [rename = calls.renameat2, when](int from, const char* name, int to,
                                                           const char* entry, unsigned flags) {
            if (when == KilledAt::AfterTheMove) rename(from, name, to, entry, flags);
            raise(SIGKILL);
            return -1;
        };
        if (when == KilledAt::RecordWrite)
            calls.write = [](int, const void*, size_t) -> ssize_t {
                raise(SIGKILL);
                return -1;
            };
        const platform::ScopedOverride<platform::TrashSyscalls> injected(std::move(calls));
        platform::MoveToTrash(path);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::optional<std::string> BytesAt(const std::string& path) {
    return Exists(path) ? std::optional(ReadFileBytes(path)) : std::nullopt;
}

class trash_Journal : public testing::Test {
  public:
    const std::string& OriginalPath() const { return original; }
    const std::string& TrashedPath() const { return trashed; }
    const std::string& InfoPath() const { return info; }

  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    std::string original = WriteFile(Canonical(work.path()) + "/" + kName, kBytes);
    std::string trashed = home.trashFolder() + "/files/" + kName;
    std::string info = home.trashFolder() + "/info/" + kName + ".trashinfo";

    std::size_t Journals() const { return Entries(home.journalFolder()).size(); }
};

// What is changed between the killed move and the next start.
struct Aftermath {
    std::string label;
    KilledAt killedAt;
    std::function<void(const trash_Journal&)> change;
    bool recordStays;
};

void PrintTo(const Aftermath& aftermath, std::ostream* out) { *out << aftermath.label; }

class trash_JournalAftermath : public trash_Journal,
                               public testing::WithParamInterface<Aftermath> {};

TEST_P(trash_JournalAftermath, RemovesOnlyItsOwnRecordThatNamesNoTrashedFile) {
    ASSERT_TRUE(MoveKilled(original, GetParam().killedAt));
    ASSERT_EQ(Journals(), 1u);
    ASSERT_TRUE(Exists(info));
    GetParam().change(*this);
    const std::optional<std::string> record = BytesAt(info);
    const std::optional<std::string> inPlace = BytesAt(original);
    const std::optional<std::string> inTrash = BytesAt(trashed);

    platform::CleanUpInterruptedTrashing(home.journalFolder());

    EXPECT_EQ(Journals(), 0u);
    EXPECT_EQ(BytesAt(info), GetParam().recordStays ? record : std::nullopt);
    EXPECT_EQ(BytesAt(original), inPlace);
    EXPECT_EQ(BytesAt(trashed), inTrash);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, trash_JournalAftermath,
    testing::Values(
        Aftermath{"KilledBeforeTheMove", KilledAt::BeforeTheMove, [](const trash_Journal&) {},
                  false},
        Aftermath{"KilledAfterTheMove", KilledAt::AfterTheMove, [](const trash_Journal&) {}, true},
        Aftermath{"KilledWhileWritingTheRecord", KilledAt::RecordWrite, [](const trash_Journal&) {},
                  false},
        Aftermath{"RecordReplacedByAnotherProgram", KilledAt::BeforeTheMove,
                  [](const trash_Journal& test) {
                      WriteFile(test.InfoPath(),
                                "[Trash Info]\nPath=/elsewhere/stone.bmp\n"
                                "DeletionDate=2020-01-01T00:00:00\n");
                  },
                  true},
        Aftermath{"RecordReplacedByALink", KilledAt::BeforeTheMove,
                  [](const trash_Journal& test) {
                      std::remove(test.InfoPath().c_str());
                      ASSERT_EQ(symlink(test.OriginalPath().c_str(), test.InfoPath().c_str()), 0);
                  },
                  true},
        Aftermath{"FileChangedSince", KilledAt::BeforeTheMove,
                  [](const trash_Journal& test) { WriteFile(test.OriginalPath(), "repainted"); },
                  false},
        Aftermath{"FileRemovedSince", KilledAt::BeforeTheMove,
                  [](const trash_Journal& test) { std::remove(test.OriginalPath().c_str()); },
                  false},
        Aftermath{"AnotherFileUnderTheNameInTheTrash", KilledAt::BeforeTheMove,
                  [](const trash_Journal& test) { WriteFile(test.TrashedPath(), "another"); },
                  false},
        Aftermath{"AnotherFileUnderTheNameAndTheFileGone", KilledAt::BeforeTheMove,
                  [](const trash_Journal& test) {
                      WriteFile(test.TrashedPath(), "another");
                      std::remove(test.OriginalPath().c_str());
                  },
                  true}),
    [](const auto& info) { return info.param.label; });

TEST_F(trash_Journal, TrashListAgreesThatAMoveKilledBeforeTheMoveLeftNothing) {
    if (trashtest::Missing("trash-list")) GTEST_SKIP() << "needs trash-cli (package trash-cli)";
    ASSERT_TRUE(MoveKilled(original, KilledAt::BeforeTheMove));
    const trashtest::ToolRun before = trashtest::RunTool("trash-list", {}, work.path());
    ASSERT_NE(before.output, "") << "the killed move left no record to clear";

    platform::CleanUpInterruptedTrashing(home.journalFolder());

    const trashtest::ToolRun after = trashtest::RunTool("trash-list", {}, work.path());
    EXPECT_EQ(after.exitCode, 0) << after.output;
    EXPECT_EQ(after.output, "");
    EXPECT_EQ(ReadFileBytes(original), kBytes);
}

// A move held up at its rename in a child process, as another running copy
// of the program would be: the clean-up waits for nothing and leaves it.
TEST_F(trash_Journal, AMoveInFlightIsLeftAlone) {
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        platform::TrashSyscalls calls = platform::TrashSyscalls::System();
        calls.renameat2 = [&, rename = calls.renameat2](int from, const char* name, int to,
                                                        const char* entry, unsigned flags) {
            char go = 0;
            if (write(held[1], "h", 1) != 1 || read(release[0], &go, 1) != 1) _exit(3);
            return rename(from, name, to, entry, flags);
        };
        const platform::ScopedOverride<platform::TrashSyscalls> injected(std::move(calls));
        _exit(platform::MoveToTrash(original).trashed ? 0 : 1);
    }
    char got = 0;
    ASSERT_EQ(read(held[0], &got, 1), 1);
    const std::string record = ReadFileBytes(info);

    platform::CleanUpInterruptedTrashing(home.journalFolder());
    EXPECT_EQ(Journals(), 1u);
    EXPECT_EQ(ReadFileBytes(info), record);

    ASSERT_EQ(write(release[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Journals(), 0u) << "the finished move left its journal";
    EXPECT_TRUE(trashtest::HoldsOnly(home.trashFolder(), original, kBytes));
    for (const int end : {held[0], held[1], release[0], release[1]}) close(end);
}

TEST_F(trash_Journal, ATrashOutOfReachKeepsItsJournalForALaterStart) {
    ASSERT_TRUE(MoveKilled(original, KilledAt::BeforeTheMove));
    const std::string away = home.dataHome() + "/away";
    ASSERT_EQ(std::rename(home.trashFolder().c_str(), away.c_str()), 0);
    platform::CleanUpInterruptedTrashing(home.journalFolder());
    EXPECT_EQ(Journals(), 1u);

    ASSERT_EQ(std::rename(away.c_str(), home.trashFolder().c_str()), 0);
    platform::CleanUpInterruptedTrashing(home.journalFolder());
    EXPECT_EQ(Journals(), 0u);
    EXPECT_FALSE(Exists(info));
    EXPECT_EQ(ReadFileBytes(original), kBytes);
}

TEST_F(trash_Journal, JournalsThatReadAsNothingAreRemovedAndOtherFilesKept) {
    std::filesystem::create_directories(home.journalFolder());
    WriteFile(home.journalFolder() + "/trash-1-0.journal", "");
    WriteFile(home.journalFolder() + "/trash-1-1.journal", "[Mosaivo Trash Journal]\nInfo=%Z");
    WriteFile(home.journalFolder() + "/notes.txt", "mine");
    platform::CleanUpInterruptedTrashing(home.journalFolder());
    EXPECT_EQ(Entries(home.journalFolder()), std::vector<std::string>{"notes.txt"});
}

TEST_F(trash_Journal, AMoveThatCantBeJournalledLeavesTheFileAndSaysWhy) {
    const std::string blocked = work.write("state", "a file where the folder should be");
    const trashtest::ScopedEnv state("XDG_STATE_HOME", blocked);
    const platform::TrashResult result = platform::MoveToTrash(original);
    EXPECT_FALSE(result.trashed);
    EXPECT_NE(result.error.find(blocked + "/mosaivo"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("Not a directory"), std::string::npos) << result.error;
    EXPECT_EQ(ReadFileBytes(original), kBytes);
    EXPECT_TRUE(trashtest::IsEmpty(home.trashFolder()));
}

}  // namespace
