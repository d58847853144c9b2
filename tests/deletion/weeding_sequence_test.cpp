// Random runs of Del, Undo and other programs' changes (files added, removed,
// renamed), a table of seeds: the file list follows all of them by the names
// that changed, and after every step it is what reading the folder afresh
// gives, with the selection where the classic rules put it and the title
// naming the selected file. Other programs' changes are sometimes waited for
// and sometimes not, so a Del or Ctrl+Z also meets changes not yet reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/forms/file_list_box.h"
#include "platform/fs/natural_order.h"
#include "tests/deletion/delete_fixture.h"
#include "tests/support/name_lists.h"

namespace deletion {
namespace {

// Long enough for any burst to be reported: the watch reports within a second.
constexpr int kSettleMs = 2000;
constexpr int kSteps = 24;

class WeedingSequence : public testing::DeleteFixture, public ::testing::WithParamInterface<int> {
  protected:
    // The folder as the file list's filter shows it, read afresh.
    std::vector<std::string> freshRead() const {
        platform::FileListBox fresh;
        fresh.setPattern(form_->FileList().pattern());
        fresh.setPath(folder_.path());
        return testsupport::Strings(fresh.listedNames());
    }
    bool exists(const std::string& name) const {
        struct stat info;
        return stat(folder_.file(name).c_str(), &info) == 0;
    }
    // The selection and the title as one truth: `expected` selected ("" for
    // none) and, when there is one, shown.
    void expectSelected(const std::string& expected, const std::string& step) {
        EXPECT_EQ(form_->FileList().fileName(), expected) << step;
        if (!expected.empty()) {
            EXPECT_TRUE(
                form_->windowTitle().contains(platform::DisplayText(folder_.file(expected) + " ")))
                << step << ": " << form_->windowTitle().toStdString();
        }
    }
    // Where the classic rules put the selection when `gone` left the list:
    // the entry before its place, the first when it was first, none when
    // nothing is left.
    static std::string EntryBefore(const std::vector<std::string>& names, const std::string& gone) {
        if (names.empty()) return {};
        const auto place =
            std::lower_bound(names.begin(), names.end(), gone, platform::NaturalLess);
        return names[std::max<std::ptrdiff_t>(place - names.begin() - 1, 0)];
    }

    void del(const std::string& step) {
        const std::vector<std::string> before = listedNames();
        const std::string selected = form_->FileList().fileName();
        const bool there = exists(selected);
        const int index = form_->FileList().listIndex();
        form_->mn_Kill().trigger();
        if (there && !exists(selected)) trashed_.push_back(selected);
        // Del's rule: the entry before by index in the list as it was shown,
        // within the list as it now is.
        const std::vector<std::string> fresh = freshRead();
        ASSERT_EQ(listedNames(), fresh) << step;
        int expected = std::clamp(index - 1, 0, static_cast<int>(before.size()));
        expected = std::clamp(expected, 0, static_cast<int>(fresh.size()) - 1);
        expectSelected(fresh.empty() ? "" : fresh[static_cast<size_t>(expected)], step);
    }
    void undo(const std::string& step) {
        const std::string restored = trashed_.back();
        trashed_.pop_back();
        form_->mn_Undo().trigger();
        ASSERT_EQ(listedNames(), freshRead()) << step;
        expectSelected(restored, step);
    }
    // Another program's change, then, on a coin's throw, the watch's report.
    void external(std::mt19937& random, const std::string& step) {
        const std::vector<std::string> listed = listedNames();
        const std::string shown = form_->FileList().fileName();
        std::string shownAfter = shown;
        const int kind = listed.empty() ? 0 : static_cast<int>(random() % 3);
        const std::string made = "ext" + std::to_string(made_++) + ".bmp";
        if (kind == 0) {
            viewer::testing::SaveTexture(folder_, made, viewer::testing::DistinctTexture(3, 2));
        } else {
            const std::string& victim = listed[random() % listed.size()];
            if (kind == 1) {
                ASSERT_EQ(unlink(folder_.file(victim).c_str()), 0) << step;
            } else {
                ASSERT_EQ(rename(folder_.file(victim).c_str(), folder_.file(made).c_str()), 0);
                if (victim == shown) shownAfter = made;
            }
            if (victim == shown && kind == 1) shownAfter.clear();
        }
        if (random() % 2 == 0) return;
        const std::vector<std::string> fresh = freshRead();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listedNames() == fresh; }, kSettleMs)) << step;
        if (!shown.empty())
            expectSelected(shownAfter.empty() ? EntryBefore(fresh, shown) : shownAfter, step);
    }

    std::vector<std::string> trashed_;
    int made_ = 0;
};

TEST_P(WeedingSequence, TheListIsWhatReadingTheFolderAgainGivesAfterEveryStep) {
    startWithTextures(8);
    select(3);
    std::mt19937 random(static_cast<std::mt19937::result_type>(GetParam()));
    for (int step = 0; step < kSteps && !HasFatalFailure(); ++step) {
        const std::string label =
            "seed " + std::to_string(GetParam()) + ", step " + std::to_string(step);
        const unsigned pick = random() % 5;
        if (pick < 2 && !form_->FileList().fileName().empty())
            del(label + " (Del)");
        else if (pick == 2 && !trashed_.empty())
            undo(label + " (Undo)");
        else
            external(random, label + " (another program)");
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WeedingSequence, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace deletion
