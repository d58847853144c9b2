// The folder and file lists following a folder name by name, as other
// programs change it, and the file list's keys on a long list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/forms/dir_list_box.h"
#include "platform/forms/file_list_box.h"
#include "platform/fs/natural_order.h"
#include "tests/support/name_lists.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

std::vector<std::string> FreshlyRead(const std::string& folder, const QString& pattern) {
    FileListBox fresh;
    fresh.setPattern(pattern);
    fresh.setPath(folder);
    return testsupport::Strings(fresh.listedNames());
}

std::string Numbered(const char* stem, int number) {
    return stem + std::to_string(number) + ".bmp";
}

struct Change {
    const char* label;
    // What another program does to the folder of a.bmp, b.bmp (selected), c.bmp, note.txt.
    std::function<void(const testsupport::TempFolder&, std::set<std::string>& touched)> apply;
    const char* selectedAfter;  // "" for none
    bool listChanges;
};

void Write(const testsupport::TempFolder& folder, std::set<std::string>& touched,
           const std::string& name) {
    folder.write(name, "x");
    touched.insert(name);
}

void Remove(const testsupport::TempFolder& folder, std::set<std::string>& touched,
            const std::string& name) {
    ASSERT_EQ(std::remove(folder.file(name).c_str()), 0) << name;
    touched.insert(name);
}

const Change kChanges[] = {
    {"a name before the selection comes",
     [](auto& folder, auto& touched) { Write(folder, touched, "a2.bmp"); }, "b.bmp", true},
    {"the selected name goes",
     [](auto& folder, auto& touched) { Remove(folder, touched, "b.bmp"); }, "", true},
    {"the selected name is renamed",
     [](auto& folder, auto& touched) {
         ASSERT_EQ(rename(folder.file("b.bmp").c_str(), folder.file("z.bmp").c_str()), 0);
         touched.insert({"b.bmp", "z.bmp"});
     },
     "", true},
    {"names the masks turn away come and go",
     [](auto& folder, auto& touched) {
         Write(folder, touched, "more.txt");
         Remove(folder, touched, "note.txt");
     },
     "b.bmp", false},
    {"a subfolder and a link to a file come",
     [](auto& folder, auto& touched) {
         folder.makeFolder("sub.bmp");
         ASSERT_EQ(symlink("c.bmp", folder.file("link.bmp").c_str()), 0);
         touched.insert({"sub.bmp", "link.bmp"});
     },
     "b.bmp", true},
    {"a name touched but unchanged", [](auto&, auto& touched) { touched.insert("a.bmp"); }, "b.bmp",
     false},
    {"forty names come at once, before and after",
     [](auto& folder, auto& touched) {
         for (int i = 0; i < 20; ++i) {
             Write(folder, touched, Numbered("a", i));
             Write(folder, touched, Numbered("c", i));
         }
     },
     "b.bmp", true},
    {"forty names come and the first goes",
     [](auto& folder, auto& touched) {
         for (int i = 0; i < 40; ++i) Write(folder, touched, Numbered("d", i));
         Remove(folder, touched, "a.bmp");
     },
     "b.bmp", true},
};

class FileListFollowing : public testing::TestWithParam<Change> {};

TEST_P(FileListFollowing, ListsWhatReadingAgainWouldAndKeepsTheSelectionOnItsName) {
    testsupport::TempFolder folder;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "note.txt"}) folder.write(name, "x");
    FileListBox list;
    list.setPattern("*.bmp");
    list.setPath(folder.path());
    list.setListIndex(1);
    const int changes = list.changeCount();
    std::set<std::string> touched;
    GetParam().apply(folder, touched);
    list.update(LookUpEntries(folder.path(), touched));
    EXPECT_EQ(testsupport::Strings(list.listedNames()), FreshlyRead(folder.path(), "*.bmp"));
    EXPECT_EQ(list.fileName(), GetParam().selectedAfter);
    EXPECT_EQ(list.changeCount(), changes + (GetParam().listChanges ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Changes, FileListFollowing, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) {
                             std::string name = info.param.label;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(FileListBoxTest, AFreshReadingKeepsTheSelectionOnItsNameWhereverItNowStands) {
    testsupport::TempFolder folder;
    FileListBox list;
    list.setPath(folder.path());
    NameList before;
    for (const char* name : {"b.bmp", "c.bmp"}) before.push_back(name);
    list.relist(before);
    list.setListIndex(1);
    NameList after;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) after.push_back(name);
    const int changes = list.changeCount();
    list.relist(after);
    EXPECT_EQ(testsupport::Strings(list.listedNames()),
              (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
    EXPECT_EQ(list.fileName(), "c.bmp");
    EXPECT_EQ(list.listIndex(), 2);
    list.relist(after);
    EXPECT_EQ(list.changeCount(), changes + 1) << "the same names change nothing";
}

// A long list shown, with its user's keys counted as clicks.
class LongFileList : public testing::Test {
  protected:
    void SetUp() override {
        list_.setPath(folder_.path());
        NameList names;
        for (int i = 0; i < 1000; ++i) names.push_back(Numbered("tex", i));
        names.push_back("\xc3\xa9lan.bmp");  // "élan"
        names.push_back("Zebra.bmp");
        SortNaturally(names, nullptr);
        list_.relist(names);
        list_.onClick = [this] { ++clicks_; };
        list_.resize(145, 200);
        list_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
        list_.setFocus();
    }
    int rowsInView() {
        return list_.viewport()->height() / list_.visualRect(list_.model()->index(0, 0)).height();
    }
    void typeAhead(const char* text) {
        // Each search starts afresh once the keyboard has been idle a moment.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(&list_, text);
    }

    testsupport::TempFolder folder_;
    FileListBox list_;
    int clicks_ = 0;
};

TEST_F(LongFileList, HomeEndAndPagesMoveTheSelectionAndShowIt) {
    // The first key, whichever, selects the first entry.
    QTest::keyClick(&list_, Qt::Key_End);
    EXPECT_EQ(list_.listIndex(), 0);
    QTest::keyClick(&list_, Qt::Key_End);
    EXPECT_EQ(list_.fileName(), "\xc3\xa9lan.bmp");
    EXPECT_TRUE(list_.viewport()->rect().contains(
        list_.visualRect(list_.model()->index(list_.listCount() - 1, 0))));
    QTest::keyClick(&list_, Qt::Key_Home);
    EXPECT_EQ(list_.listIndex(), 0);
    QTest::keyClick(&list_, Qt::Key_PageDown);
    EXPECT_EQ(list_.listIndex(), rowsInView());
    QTest::keyClick(&list_, Qt::Key_Down);
    QTest::keyClick(&list_, Qt::Key_PageUp);
    EXPECT_EQ(list_.listIndex(), 1);
    EXPECT_EQ(clicks_, 6);
    // The entry under the pointer is the one the view drew there.
    const QRect place = list_.visualRect(list_.model()->index(1, 0));
    EXPECT_EQ(list_.indexAt(place.center()).row(), 1);
}

TEST_F(LongFileList, TypingAheadFindsTheNextNameStartingSoWithoutRegardToCase) {
    typeAhead("tex5");
    EXPECT_EQ(list_.fileName(), "tex5.bmp");
    typeAhead("TEX5");
    EXPECT_EQ(list_.fileName(), "tex50.bmp") << "the search goes on from the selection";
    typeAhead("z");
    EXPECT_EQ(list_.fileName(), "Zebra.bmp");
    typeAhead("t");
    EXPECT_EQ(list_.fileName(), "tex0.bmp") << "and wraps around";
    typeAhead("\xc3\x89");  // "É", not ASCII: compared as text
    EXPECT_EQ(list_.fileName(), "\xc3\xa9lan.bmp");
}

// What the screen shows of the list's rows, from the window's backing store.
QImage OnScreen(FileListBox& list) {
    QApplication::processEvents();
    const QPoint origin = list.viewport()->mapTo(list.window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(list.window()->winId(), origin.x(), origin.y(), list.viewport()->width(),
                     list.viewport()->height())
        .toImage();
}

// After each change the screen shows what painting the whole list shows: the
// rows moved rather than painted are the right rows, in the right place.
TEST_F(LongFileList, RowsMovedForAChangeShowWhatPaintingThemAllWould) {
    list_.setListIndex(500);
    list_.scrollTo(list_.model()->index(500, 0), QAbstractItemView::PositionAtCenter);
    const int top = list_.indexAt(QPoint(1, 1)).row();
    const auto expectAsPainted = [&](const char* change) {
        const QImage moved = OnScreen(list_);
        list_.viewport()->update();
        EXPECT_EQ(moved, OnScreen(list_)) << change;
    };
    const auto entries = [](const std::string& name, bool listed) {
        return std::vector<EntryNow>{
            {name, listed ? std::optional(EntryKind::RegularFile) : std::nullopt}};
    };
    OnScreen(list_);
    list_.update(entries("tex500.bmp", false));
    list_.setListIndex(499);
    expectAsPainted("the selected row removed");
    list_.update(entries("tex500.bmp", true));
    expectAsPainted("a row inserted in view");
    const QImage before = OnScreen(list_);
    list_.update(entries("tex1.bmp", false));
    EXPECT_EQ(list_.indexAt(QPoint(1, 1)).row(), top - 1) << "the view stays on its rows";
    EXPECT_EQ(OnScreen(list_), before);
    list_.update(entries("tex1.bmp", true));
    EXPECT_EQ(list_.indexAt(QPoint(1, 1)).row(), top);
    EXPECT_EQ(OnScreen(list_), before);
    list_.update(entries(list_.entryName(top + rowsInView() - 1), false));
    expectAsPainted("the last row in view removed");
}

TEST_F(LongFileList, AssistiveTechnologyReadsTheRowsByTheirNames) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&list_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), list_.listCount());
    QAccessibleInterface* row = list->child(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), "tex2.bmp");
    EXPECT_EQ(list->indexOfChild(row), 2);
    EXPECT_FALSE(row->state().selected);
    list_.setListIndex(2);
    EXPECT_TRUE(row->state().selected);
    EXPECT_EQ(list->focusChild(), row);
    EXPECT_EQ(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
    // A name before it gone: the row asked for next is the list's row 2 now.
    list_.update({{"tex0.bmp", std::nullopt}});
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), "tex3.bmp");
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), "tex2.bmp");
}

TEST(DirListBoxTest, SubfoldersComeAndGoByNameInTheirOrder) {
    testsupport::TempFolder folder;
    for (const char* name : {"b", "d10"}) folder.makeFolder(name);
    folder.write("file", "x");
    DirListBox list;
    list.setPath(folder.path());
    const int chain = list.count() - 2;
    const auto subfolders = [&] {
        std::vector<std::string> names;
        for (int i = chain; i < list.count(); ++i)
            names.push_back(list.item(i)->text().trimmed().toStdString());
        return names;
    };
    folder.makeFolder("A");
    folder.makeFolder("d9");
    ASSERT_EQ(symlink("b", folder.file("link").c_str()), 0);
    ASSERT_EQ(rmdir(folder.file("b").c_str()), 0);
    folder.write("more", "x");
    list.update(LookUpEntries(folder.path(), {"A", "d9", "link", "b", "more", "file"}));
    EXPECT_EQ(subfolders(), (std::vector<std::string>{"A", "d9", "d10"}))
        << "a link to a folder gone is none";
    folder.makeFolder("b");
    list.update(LookUpEntries(folder.path(), {"b", "link"}));
    EXPECT_EQ(subfolders(), (std::vector<std::string>{"A", "b", "d9", "d10", "link"}));
}

}  // namespace
}  // namespace platform
