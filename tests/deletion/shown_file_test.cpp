// Whatever the user does while a file loads, the window shows the file list's
// selected entry and Del trashes exactly that entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QTest>
#include <QWheelEvent>
#include <deque>
#include <functional>

#include "tests/deletion/delete_fixture.h"
#include "viewer/rules/selected_file_path.h"
#include "viewer/rules/titles.h"

namespace deletion {
namespace {

class ShownFileTest : public testing::DeleteFixture {
  public:
    // The nested input of the table below acts through these.
    using DeleteFixture::clickEntry;
    using DeleteFixture::folder_;

  protected:
    // Input given while a handler waits in its event pass: each pass handles
    // the next queued action, nested, as the real loop would.
    void whileLoading(std::function<void()> input) { pending_.push_back(std::move(input)); }

    void startWithTexturesAndInput(int count) {
        platform::ServiceOverrides hooks;
        hooks.doEvents = [this] {
            if (!pending_.empty()) {
                const std::function<void()> input = std::move(pending_.front());
                pending_.pop_front();
                input();
            }
            QApplication::processEvents();
        };
        input_ = std::make_unique<platform::ScopedOverride<platform::ServiceOverrides>>(
            std::move(hooks));
        startWithTextures(count);
    }

    void TearDown() override {
        form_.reset();
        input_.reset();
        DeleteFixture::TearDown();
    }

    // The title, preview and frame describe the selected entry: the base view
    // when none is selected, the file's own title and size otherwise.
    ::testing::AssertionResult showsTheSelectedEntry() {
        const platform::FileListBox& list = form_->FileList();
        if (list.fileName().empty()) {
            if (form_->windowTitle() != viewer::BaseTitle())
                return ::testing::AssertionFailure()
                       << "nothing selected, title " << form_->windowTitle().toStdString();
            return ::testing::AssertionSuccess();
        }
        const std::string path = viewer::SelectedFilePath(list.path(), list.fileName());
        const QSize size = QImageReader(QString::fromStdString(path)).size();
        const QString expected = viewer::FileTitle(path, static_cast<int16_t>(size.width()),
                                                   static_cast<int16_t>(size.height()));
        if (form_->windowTitle() != expected)
            return ::testing::AssertionFailure()
                   << "selected " << path << ", title " << form_->windowTitle().toStdString();
        if (form_->picImage().size() != size || !form_->Shape1().visible)
            return ::testing::AssertionFailure() << "preview or frame not of " << path;
        return ::testing::AssertionSuccess();
    }

    void pressOnEntry(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
        platform::FileListBox& list = form_->FileList();
        list.doItemsLayout();
        const QPoint place = list.visualRect(list.model()->index(index, 0)).center();
        QTest::mouseClick(list.viewport(), button, modifiers, place);
    }

    std::deque<std::function<void()>> pending_;
    std::unique_ptr<platform::ScopedOverride<platform::ServiceOverrides>> input_;
};

struct NestedInput {
    const char* name;
    // Runs inside the event pass of a click on entry 1; returns the file
    // that must then be in the trash, if any.
    std::function<std::string(ShownFileTest&, viewer::Form1&)> give;
};

void PrintTo(const NestedInput& input, std::ostream* out) { *out << input.name; }

class InputDuringALoad : public ShownFileTest, public ::testing::WithParamInterface<NestedInput> {};

TEST_P(InputDuringALoad, TheLaterHandlerKeepsTheScreen) {
    folder_.makeFolder("sub");
    viewer::testing::SaveTexture(folder_, "sub/a.bmp", viewer::testing::DistinctTexture(30, 7));
    viewer::testing::SaveTexture(folder_, "sub/b.bmp", viewer::testing::DistinctTexture(31, 7));
    startWithTexturesAndInput(4);
    std::string trashed;
    whileLoading([&] { trashed = GetParam().give(*this, *form_); });
    clickEntry(1);
    EXPECT_TRUE(showsTheSelectedEntry());
    EXPECT_EQ(beeps_, 0);
    EXPECT_EQ(form_->cursor().shape(), Qt::ArrowCursor);
    if (!trashed.empty()) {
        EXPECT_TRUE(inTrash(trashed));
    }
    // Del now trashes what the window shows, and nothing else.
    const std::string shown = form_->FileList().fileName();
    form_->mn_Kill().trigger();
    if (!shown.empty()) {
        EXPECT_TRUE(inTrash(shown));
    }
    EXPECT_TRUE(showsTheSelectedEntry());
}

INSTANTIATE_TEST_SUITE_P(
    ShownFile, InputDuringALoad,
    ::testing::Values(NestedInput{"ArrowDown",
                                  [](ShownFileTest&, viewer::Form1& form) {
                                      QTest::keyClick(&form.FileList(), Qt::Key_Down);
                                      return std::string();
                                  }},
                      NestedInput{"SubfolderThenAClickOnTheSameIndex",
                                  [](ShownFileTest& test, viewer::Form1& form) {
                                      form.DirList().setPath(test.folder_.file("sub"));
                                      test.clickEntry(1);
                                      return std::string();
                                  }},
                      NestedInput{"FilterChange",
                                  [](ShownFileTest&, viewer::Form1& form) {
                                      form.PatternCombo().setListIndex(7);
                                      return std::string();
                                  }},
                      NestedInput{"DeleteOfTheEntryBeingLoaded",
                                  [](ShownFileTest&, viewer::Form1& form) {
                                      form.mn_Kill().trigger();
                                      return std::string("tex1.bmp");
                                  }}),
    [](const ::testing::TestParamInfo<NestedInput>& info) { return info.param.name; });

TEST_F(ShownFileTest, FastDeletesAtTheTopShowTheNewFirstEntry) {
    startWithTexturesAndInput(5);
    select(0);
    // Two more presses arrive while each deletion shows the next file.
    for (int press = 0; press < 2; ++press) whileLoading([this] { form_->mn_Kill().trigger(); });
    form_->mn_Kill().trigger();
    for (const char* gone : {"tex0.bmp", "tex1.bmp", "tex2.bmp"}) EXPECT_TRUE(inTrash(gone));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"tex3.bmp", "tex4.bmp"}));
    EXPECT_EQ(form_->FileList().listIndex(), 0);
    EXPECT_EQ(form_->windowTitle(), titleOf(3));
    EXPECT_TRUE(showsTheSelectedEntry());
    EXPECT_EQ(beeps_, 0);
}

TEST_F(ShownFileTest, OnlyTheLeftButtonSelects) {
    startWithTexturesAndInput(4);
    clickEntry(1);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        pressOnEntry(3, button);
        QTest::mouseDClick(
            form_->FileList().viewport(), button, {},
            form_->FileList().visualRect(form_->FileList().model()->index(2, 0)).center());
        EXPECT_EQ(form_->FileList().fileName(), "tex1.bmp") << "button " << button;
        EXPECT_TRUE(showsTheSelectedEntry());
    }
    form_->mn_Kill().trigger();
    EXPECT_TRUE(inTrash("tex1.bmp"));
    EXPECT_FALSE(inTrash("tex2.bmp"));
    EXPECT_FALSE(inTrash("tex3.bmp"));
}

TEST_F(ShownFileTest, NoClickOrKeyEmptiesTheSelection) {
    startWithTexturesAndInput(3);
    clickEntry(2);
    pressOnEntry(2, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(form_->FileList().fileName(), "tex2.bmp") << "Ctrl+click";
    QTest::keyClick(&form_->FileList(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form_->FileList().fileName(), "tex2.bmp") << "Ctrl+Space";
    EXPECT_TRUE(showsTheSelectedEntry());
    // Ctrl+click on another entry selects and shows it like a plain click.
    pressOnEntry(0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(form_->FileList().fileName(), "tex0.bmp");
    EXPECT_TRUE(showsTheSelectedEntry());
}

TEST_F(ShownFileTest, TheWheelTurnsOnlyAFocusedCombo) {
    startWithTexturesAndInput(3);
    clickEntry(1);
    const auto turn = [](QWidget& combo) {
        const QPointF centre = QRectF(combo.rect()).center();
        QWheelEvent wheel(centre, combo.mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&combo, &wheel);
    };
    form_->FileList().setFocus();
    turn(form_->PatternCombo());
    turn(form_->DriveList());
    EXPECT_EQ(form_->PatternCombo().listIndex(), 6);
    EXPECT_EQ(form_->FileList().fileName(), "tex1.bmp");
    EXPECT_TRUE(showsTheSelectedEntry());

    QApplication::setActiveWindow(form_.get());
    form_->PatternCombo().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->PatternCombo().hasFocus(); }));
    turn(form_->PatternCombo());
    EXPECT_EQ(form_->PatternCombo().listIndex(), 7);
    EXPECT_TRUE(showsTheSelectedEntry());
}

}  // namespace
}  // namespace deletion
