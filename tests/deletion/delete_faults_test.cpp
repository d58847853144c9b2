// Del when the trash fails or the folder changes under the program: the file
// is in the trash with its record or still listed where it was, the user is
// told, and the view goes on to a file that is really there.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/trash/trash_syscalls.h"
#include "tests/deletion/delete_fixture.h"
#include "tests/platform/trash/trash_record_check.h"
#include "viewer/rules/titles.h"

namespace deletion {
namespace {

using DeleteFaults = testing::DeleteFixture;

TEST_F(DeleteFaults, AFullDiskKeepsTheFileListedAndSaysSo) {
    startWithTextures(3);
    select(2);
    {
        platform::TrashSyscalls calls = platform::TrashSyscalls::System();
        calls.write = [](int, const void*, size_t) {
            errno = ENOSPC;
            return ssize_t(-1);
        };
        const platform::ScopedOverride<platform::TrashSyscalls> full(std::move(calls));
        form_->mn_Kill().trigger();
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QString::fromStdString(folder_.file("tex2.bmp"))));
    EXPECT_TRUE(messages_[0].contains("No space left on device"));
    EXPECT_TRUE(trashtest::IsEmpty(trash_.trashFolder()));
    EXPECT_EQ(form_->FileList().listCount(), 3);
    EXPECT_EQ(form_->windowTitle(), titleOf(1));

    // With room again the same file goes on the next Del.
    select(2);
    form_->mn_Kill().trigger();
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(trashtest::HoldsOnly(
        trash_.trashFolder(), trashtest::Canonical(folder_.path()) + "/tex2.bmp",
        testsupport::ReadFileBytes(trash_.trashFolder() + "/files/tex2.bmp")));
    EXPECT_EQ(form_->FileList().listCount(), 2);
}

TEST_F(DeleteFaults, FilesRemovedElsewhereMeanwhileStillLeaveARealFileShown) {
    startWithTextures(5);
    select(4);
    for (int i = 1; i <= 3; ++i) std::remove(folder_.file(name(i)).c_str());
    form_->mn_Kill().trigger();
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
    EXPECT_EQ(form_->FileList().listCount(), 1);
    EXPECT_EQ(form_->FileList().fileName(), "tex0.bmp");
    EXPECT_EQ(form_->windowTitle(), titleOf(0));
}

}  // namespace
}  // namespace deletion
