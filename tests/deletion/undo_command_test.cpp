#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/deletion/delete_fixture.h"
#include "tests/platform/trash/trash_record_check.h"
#include "viewer/rules/filters.h"
#include "viewer/rules/titles.h"

namespace deletion {
namespace {

class UndoCommandTest : public testing::DeleteFixture {
  protected:
    void SetUp() override {
        DeleteFixture::SetUp();
        folder_.makeFolder("elsewhere");
    }
    void deleteEntry(int index) {
        select(index);
        form_->mn_Kill().trigger();
    }
    // The user's Ctrl+Z: does nothing while the command is disabled.
    void undo() { form_->mn_Undo().trigger(); }
    void expectShown(int texture) {
        EXPECT_EQ(form_->FileList().fileName(), name(texture));
        EXPECT_EQ(form_->windowTitle(), titleOf(texture));
    }
};

TEST_F(UndoCommandTest, PutsBackEveryDeletedFileNewestFirstAndShowsEach) {
    startWithTextures(5);
    const std::vector<std::string> before = listedNames();
    EXPECT_FALSE(form_->mn_Undo().isEnabled());
    deleteEntry(1);
    EXPECT_TRUE(form_->mn_Undo().isEnabled());
    deleteEntry(0);  // tex0, then the new first: tex2
    deleteEntry(2);  // tex4
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"tex2.bmp", "tex3.bmp"}));

    for (const int texture : {4, 0, 1}) {
        ASSERT_TRUE(form_->mn_Undo().isEnabled());
        undo();
        expectShown(texture);
    }
    EXPECT_FALSE(form_->mn_Undo().isEnabled());
    undo();
    expectShown(1);
    EXPECT_EQ(listedNames(), before);
    EXPECT_TRUE(trashtest::IsEmpty(trash_.trashFolder()));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(UndoCommandTest, GoesBackToTheFolderAndFileTypeTheUserLeft) {
    startWithTextures(3);
    deleteEntry(2);
    form_->DirList().setPath(folder_.file("elsewhere"));
    form_->PatternCombo().setListIndex(1);  // GIF only

    undo();

    EXPECT_EQ(trashtest::Canonical(form_->FileList().path()), trashtest::Canonical(folder_.path()));
    EXPECT_EQ(form_->PatternCombo().listIndex(), viewer::kDefaultFilterIndex);
    EXPECT_EQ(form_->FileList().fileName(), "tex2.bmp");
    EXPECT_TRUE(form_->windowTitle().endsWith("/tex2.bmp 12x4"))
        << form_->windowTitle().toStdString();
    EXPECT_TRUE(form_->Shape1().visible);
}

TEST_F(UndoCommandTest, AFileThatCannotGoBackIsReportedAndLeavesTheList) {
    startWithTextures(3);
    deleteEntry(0);
    deleteEntry(1);  // tex2
    folder_.write("tex2.bmp", "newcomer");
    select(0);

    undo();

    ASSERT_EQ(messages_.size(), 1u);
    const std::string message = messages_[0].toStdString();
    EXPECT_NE(message.find("Undo Delete failed"), std::string::npos) << message;
    EXPECT_NE(message.find(
                  "tex2.bmp\" can't be put back: a file named \"tex2.bmp\" is in its folder now"),
              std::string::npos)
        << message;
    EXPECT_EQ(testsupport::ReadFileBytes(folder_.file("tex2.bmp")), "newcomer");
    EXPECT_TRUE(inTrash("tex2.bmp"));
    expectShown(1);

    undo();  // the entry before it
    expectShown(0);
    EXPECT_FALSE(form_->mn_Undo().isEnabled());
    EXPECT_TRUE(inTrash("tex2.bmp"));
}

}  // namespace
}  // namespace deletion
