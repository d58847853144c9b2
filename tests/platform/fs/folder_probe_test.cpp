// Asking a folder whether it answers: a plain answer for folders that read or
// fail, and a bounded wait, with the caller's loop running, for a dead share.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "platform/core/failure.h"
#include "platform/fs/folder_probe.h"
#include "tests/support/dead_share.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

std::string ProbeFailure(const std::string& folder, std::chrono::milliseconds timeout,
                         int* waits = nullptr) {
    try {
        ProbeFolder(folder, timeout, [&] {
            if (waits != nullptr) ++*waits;
        });
    } catch (const Failure& failure) {
        return failure.what();
    }
    return {};
}

TEST(ProbeFolderTest, AReadableFolderAnswersAndAMissingOneSaysWhy) {
    testsupport::TempFolder folder;
    folder.write("file", "x");
    EXPECT_EQ(ProbeFailure(folder.path(), 3s), "");
    const std::string missingFolder = folder.file("missing");
    const std::string missing = ProbeFailure(missingFolder, 3s);
    EXPECT_NE(missing.find(missingFolder), std::string::npos) << missing;
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
    EXPECT_NE(ProbeFailure(folder.file("file"), 3s).find("Not a directory"), std::string::npos);
}

TEST(ProbeFolderTest, ADeadShareFailsAfterTheTimeoutWhileTheCallerKeepsRunning) {
    if (const std::string reason = testsupport::EnterPrivateMountNamespace(); !reason.empty())
        GTEST_SKIP() << reason;
    testsupport::TempFolder folder;
    const std::string share = folder.makeFolder("share");
    testsupport::ScopedDeadShare dead(share);
    if (!dead.ok()) GTEST_SKIP() << dead.reason();

    int waits = 0;
    const auto start = std::chrono::steady_clock::now();
    const std::string failure = ProbeFailure(share, 500ms, &waits);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(failure.find("no answer within 0.5 s"), std::string::npos) << failure;
    EXPECT_GE(waited, 500ms);
    EXPECT_LT(waited, 5s) << "the probe must not wait on the share itself";
    EXPECT_GT(waits, 5) << "the caller's loop runs while the answer is awaited";
    // The share still does not answer; a second question costs the same, no more.
    EXPECT_NE(ProbeFailure(share, 300ms).find("no answer"), std::string::npos);
}

}  // namespace
}  // namespace platform
