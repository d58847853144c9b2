#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "tests/deletion/delete_fixture.h"
#include "viewer/rules/titles.h"

namespace deletion {
namespace {

using DeleteCommandTest = testing::DeleteFixture;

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

TEST_F(DeleteCommandTest, SortedBySeamsTheEntryBeforeInTheOrderShownIsShown) {
    for (const auto& [file, step] : {std::pair{"a.bmp", 0}, {"b.bmp", 1}, {"c.bmp", 5}})
        viewer::testing::SaveTexture(folder_, file, viewer::testing::SeamedTexture(step));
    start();
    app::InstallDeleteCommand(*form_, app::ShowFileOperationFailures);
    form_->mn_SortBySeams().trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return listedNames() == std::vector<std::string>{"c.bmp", "b.bmp", "a.bmp"};
        },
        10000));
    select(1);
    form_->mn_Kill().trigger();
    EXPECT_TRUE(inTrash("b.bmp"));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"c.bmp", "a.bmp"}));
    EXPECT_EQ(form_->FileList().fileName(), "c.bmp");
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
