#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "deletion/delete_command.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/viewer/form1_fixture.h"
#include "viewer/rules/titles.h"

namespace deletion {
namespace {

using viewer::testing::DistinctTexture;
using viewer::testing::SaveTexture;

class DeleteCommandTest : public viewer::testing::Form1Test {
  protected:
    // Ten textures tex0.bmp ... tex9.bmp, each with its own size, so the
    // title tells which one is shown.
    void startWithTextures(int count) {
        for (int i = 0; i < count; ++i)
            SaveTexture(folder_, "tex" + std::to_string(i) + ".bmp", DistinctTexture(10 + i, 4));
        start();
        InstallDeleteCommand(*form_);
    }
    void select(int index) {
        form_->FileList().setListIndex(index);
        form_->FileList_Click();
    }
    bool inTrash(const std::string& name) const {
        struct stat info;
        return stat((trash_.trashFolder() + "/files/" + name).c_str(), &info) == 0;
    }
    QString titleOf(int texture) const {
        const std::string name = "tex" + std::to_string(texture) + ".bmp";
        return viewer::FileTitle(folder_.file(name), static_cast<int16_t>(10 + texture), 4);
    }

    trashtest::ScopedHomeTrash trash_;
};

TEST_F(DeleteCommandTest, DeletingAnEntryShowsTheOneBeforeIt) {
    startWithTextures(10);
    select(4);
    form_->mn_Kill().trigger();
    EXPECT_TRUE(inTrash("tex4.bmp"));
    EXPECT_EQ(form_->FileList().listCount(), 9);
    EXPECT_EQ(form_->FileList().listIndex(), 3);
    EXPECT_EQ(form_->FileList().fileName(), "tex3.bmp");
    EXPECT_EQ(form_->windowTitle(), titleOf(3));
    EXPECT_TRUE(messages_.empty()) << "no question is asked";
    EXPECT_EQ(beeps_, 0);
}

TEST_F(DeleteCommandTest, DeletingTheFirstEntryShowsTheNewFirst) {
    startWithTextures(10);
    select(0);
    form_->mn_Kill().trigger();
    EXPECT_TRUE(inTrash("tex0.bmp"));
    EXPECT_EQ(form_->FileList().listIndex(), 0);
    EXPECT_EQ(form_->windowTitle(), titleOf(1));
}

TEST_F(DeleteCommandTest, DeletingTheOnlyFileEndsInTheFailureTitle) {
    startWithTextures(1);
    select(0);
    form_->mn_Kill().trigger();
    EXPECT_TRUE(inTrash("tex0.bmp"));
    EXPECT_EQ(form_->FileList().listCount(), 0);
    EXPECT_EQ(form_->FileList().listIndex(), -1);
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(form_->windowTitle(), viewer::FailureTitle());
    EXPECT_FALSE(form_->Shape1().visible);
    EXPECT_TRUE(form_->picImage().picture().isNull());
}

TEST_F(DeleteCommandTest, WithoutASelectionNothingHappens) {
    startWithTextures(3);
    form_->mn_Kill().trigger();
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"tex0.bmp", "tex1.bmp", "tex2.bmp"}));
    EXPECT_EQ(form_->windowTitle(), viewer::BaseTitle());
    EXPECT_EQ(beeps_, 0);
}

TEST_F(DeleteCommandTest, AFileGoneMeanwhileIsReportedAndThePreviousShown) {
    startWithTextures(3);
    select(2);
    std::remove(folder_.file("tex2.bmp").c_str());
    form_->mn_Kill().trigger();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains("tex2.bmp")) << messages_[0].toStdString();
    EXPECT_EQ(form_->windowTitle(), titleOf(1));
}

}  // namespace
}  // namespace deletion
