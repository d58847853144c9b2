// The journal of a move into the trash, and the clean-up at start that
// settles what an interrupted move left: a record without its file goes, a
// file in the trash keeps its record, and nothing the program did not write
// is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/trash/trash_info.h"
#include "platform/trash/trash_journal.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FileStamp;
using platform::TrashJournal;
using testsupport::ReadFileBytes;
using trashtest::Canonical;
using trashtest::Entries;
using trashtest::Exists;
using trashtest::WriteFile;

constexpr const char* kBytes = "texture bytes";
// Not UTF-8, and with a newline: the journal keeps names as bytes.
const std::string kName = "st\xFFne\n1.bmp";

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) throw std::runtime_error("no file at " + path);
    return FileStamp::Of(info);
}

class trash_Journal : public testing::Test {
  public:
    const std::string& OriginalPath() const { return original; }
    const std::string& TrashedPath() const { return trashed; }
    const std::string& InfoPath() const { return info; }
    const std::string& Record() const { return record; }

  protected:
    trashtest::ScopedHomeTrash home;
    testsupport::TempFolder work;
    std::string original = Canonical(work.path()) + "/" + kName;
    std::string record = platform::TrashInfoText(original, std::time(nullptr));
    std::string trashed = home.trashFolder() + "/files/" + kName;
    std::string info = home.trashFolder() + "/info/" + kName + ".trashinfo";

    void SetUp() override {
        WriteFile(original, kBytes);
        std::filesystem::create_directories(home.trashFolder() + "/files");
        std::filesystem::create_directories(home.trashFolder() + "/info");
    }

    // What a move leaves when the program is killed after writing the
    // record, and, when `moved`, after moving the file too.
    void Interrupt(bool moved) {
        TrashJournal journal(original, StampOf(original));
        journal.expectRecord(info, record);
        WriteFile(info, record);
        if (moved) {
            ASSERT_EQ(std::rename(original.c_str(), trashed.c_str()), 0);
        }
        journal.keep();
    }

    std::size_t Journals() const { return Entries(home.journalFolder()).size(); }
};

// What is changed between the interruption and the next start.
struct Aftermath {
    std::string label;
    bool moved;
    std::function<void(const trash_Journal&)> change;
    bool recordStays;
};

void PrintTo(const Aftermath& aftermath, std::ostream* out) { *out << aftermath.label; }

class trash_JournalAftermath : public trash_Journal,
                               public testing::WithParamInterface<Aftermath> {};

TEST_P(trash_JournalAftermath, RemovesOnlyItsOwnRecordThatNamesNoTrashedFile) {
    Interrupt(GetParam().moved);
    ASSERT_EQ(Journals(), 1u);
    GetParam().change(*this);
    const std::optional<std::string> recordBefore =
        Exists(info) ? std::optional(ReadFileBytes(info)) : std::nullopt;
    const bool fileInPlace = Exists(original);
    const std::optional<std::string> trashedBefore =
        Exists(trashed) ? std::optional(ReadFileBytes(trashed)) : std::nullopt;

    platform::CleanUpInterruptedTrashing();

    EXPECT_EQ(Journals(), 0u);
    if (GetParam().recordStays)
        EXPECT_EQ(Exists(info) ? std::optional(ReadFileBytes(info)) : std::nullopt, recordBefore);
    else
        EXPECT_FALSE(Exists(info));
    EXPECT_EQ(Exists(original), fileInPlace);
    EXPECT_EQ(Exists(trashed) ? std::optional(ReadFileBytes(trashed)) : std::nullopt,
              trashedBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, trash_JournalAftermath,
    testing::Values(
        Aftermath{"KilledBeforeTheMove", false, [](const trash_Journal&) {}, false},
        Aftermath{"KilledAfterTheMove", true, [](const trash_Journal&) {}, true},
        Aftermath{"RecordCutShortByTheCrash", false,
                  [](const trash_Journal& test) {
                      WriteFile(test.InfoPath(), test.Record().substr(0, 12));
                  },
                  false},
        Aftermath{"RecordReplacedByAnotherProgram", false,
                  [](const trash_Journal& test) {
                      WriteFile(test.InfoPath(),
                                "[Trash Info]\nPath=/elsewhere/stone.bmp\n"
                                "DeletionDate=2020-01-01T00:00:00\n");
                  },
                  true},
        Aftermath{"FileChangedSince", false,
                  [](const trash_Journal& test) { WriteFile(test.OriginalPath(), "repainted"); },
                  false},
        Aftermath{"FileRemovedSince", false,
                  [](const trash_Journal& test) { std::remove(test.OriginalPath().c_str()); },
                  false},
        Aftermath{"AnotherFileUnderTheNameInTheTrash", false,
                  [](const trash_Journal& test) { WriteFile(test.TrashedPath(), "another"); },
                  false},
        Aftermath{"AnotherFileUnderTheNameAndTheFileGone", false,
                  [](const trash_Journal& test) {
                      WriteFile(test.TrashedPath(), "another");
                      std::remove(test.OriginalPath().c_str());
                  },
                  true}),
    [](const auto& info) { return info.param.label; });

TEST_F(trash_Journal, TrashListAgreesThatAKilledMoveLeftNothing) {
    if (trashtest::Missing("trash-list")) GTEST_SKIP() << "needs trash-cli (package trash-cli)";
    Interrupt(false);
    platform::CleanUpInterruptedTrashing();
    const trashtest::ToolRun list = trashtest::RunTool("trash-list", {}, work.path());
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_EQ(list.output, "");
    EXPECT_EQ(ReadFileBytes(original), kBytes);
}

TEST_F(trash_Journal, AMoveInFlightIsLeftAlone) {
    {
        TrashJournal journal(original, StampOf(original));
        journal.expectRecord(info, record);
        WriteFile(info, record);
        platform::CleanUpInterruptedTrashing();
        EXPECT_EQ(Journals(), 1u);
        EXPECT_EQ(ReadFileBytes(info), record);
        ASSERT_EQ(std::rename(original.c_str(), trashed.c_str()), 0);
    }
    EXPECT_EQ(Journals(), 0u) << "the finished move left its journal";
    EXPECT_EQ(ReadFileBytes(trashed), kBytes);
}

TEST_F(trash_Journal, ATrashOutOfReachKeepsItsJournalForALaterStart) {
    Interrupt(false);
    const std::string away = home.dataHome() + "/away";
    ASSERT_EQ(std::rename(home.trashFolder().c_str(), away.c_str()), 0);
    platform::CleanUpInterruptedTrashing();
    EXPECT_EQ(Journals(), 1u);

    ASSERT_EQ(std::rename(away.c_str(), home.trashFolder().c_str()), 0);
    platform::CleanUpInterruptedTrashing();
    EXPECT_EQ(Journals(), 0u);
    EXPECT_FALSE(Exists(info));
}

TEST_F(trash_Journal, JournalsThatReadAsNothingAreRemovedAndOtherFilesKept) {
    std::filesystem::create_directories(home.journalFolder());
    WriteFile(home.journalFolder() + "/trash-1-0.journal", "");
    WriteFile(home.journalFolder() + "/trash-1-1.journal", "[Mosaivo Trash Journal]\nInfo=%Z");
    WriteFile(home.journalFolder() + "/notes.txt", "mine");
    platform::CleanUpInterruptedTrashing();
    EXPECT_EQ(Entries(home.journalFolder()), std::vector<std::string>{"notes.txt"});
}

TEST_F(trash_Journal, AJournalThatCantBeWrittenSaysWhere) {
    const std::string blocked = work.write("state", "a file where the folder should be");
    const trashtest::ScopedEnv state("XDG_STATE_HOME", blocked);
    try {
        TrashJournal journal(original, StampOf(original));
        ADD_FAILURE() << "a journal was made under a file";
    } catch (const platform::Failure& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find(blocked + "/mosaivo"), std::string::npos) << message;
        EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    }
}

}  // namespace
