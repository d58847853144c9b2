/*
 * Runs the main window against real files in a temporary folder and checks what a user would see:
 * the title, the lists, the tiled background and the frame around the picture. The tests write
 * their files, start the window, act through the fixture's helpers or the controls themselves, and
 * then compare the window's state with the expected one. Failures are told apart by the recorded
 * beeps and message boxes. Several checks rest on exact sizes and positions, so a change in the
 * layout shows up here first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/core/mount_table.h"
#include "platform/core/test_seam.h"
#include "platform/picture/client/decoder_start.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/own_drives.h"
#include "tests/viewer/form1_fixture.h"
#include "viewer/rules/filters.h"
#include "viewer/rules/titles.h"

namespace viewer::testing {
namespace {

// Spares the tests the casts to the 16-bit sizes that FileTitle is given; width and height must
// therefore stay within 32767.
QString TitleFor(const std::string& path, int width, int height) {
    return FileTitle(path, static_cast<int16_t>(width), static_cast<int16_t>(height));
}

TEST_F(Form1Test, StartsOnItsOwnFolderWithTheGraphicFilter) {
    // The files hold just "x", so the names alone decide what is listed. The default filter has no
    // *.txt or *.png, it matches a.GIF whatever its case, and the dot file is left out.
    for (const char* name : {"b.bmp", "a.GIF", "c.txt", "d.png", ".hidden.bmp", "e.dib", "f.wmf"})
        folder_.write(name, "x");
    // A folder whose name fits the filter must still not appear among the files.
    folder_.makeFolder("sub.bmp");
    start();
    EXPECT_EQ(form_->PatternCombo().count(), 9);  // the classic eight and "All Pictures"
    EXPECT_EQ(form_->PatternCombo().listIndex(), 6);
    EXPECT_EQ(form_->FileList().pattern(), "*.gif;*.jpg;*.ico;*.bmp;*.wmf;*.dib");
    EXPECT_EQ(form_->DirList().path(), folder_.path());
    EXPECT_EQ(form_->FileList().path(), folder_.path());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.GIF", "b.bmp", "e.dib", "f.wmf"}));
    EXPECT_EQ(form_->FileList().listIndex(), -1);
    EXPECT_EQ(form_->windowTitle(), BaseTitle());
    EXPECT_FALSE(form_->Shape1().visible);
    // The frame has its place even while hidden: two pixels left of and above the picture, which a
    // later test finds at 160, 16.
    EXPECT_EQ(form_->Shape1().left, 158);
    EXPECT_EQ(form_->Shape1().top, 14);
    EXPECT_EQ(form_->formWindowState(), platform::WindowState::Maximized);
    EXPECT_EQ(form_->TileWidth(), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Form1Test, MenusCarryTheirCaptionsAndShortcuts) {
    start();
    const QList<QAction*> menus = form_->menuBar()->actions();
    // The size is asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&View");
    EXPECT_EQ(menus[2]->text(), "&?");
    // Separators are written as "-", so one comparison covers the captions, their order and the
    // grouping.
    const auto captions = [](QAction* menu) {
        QStringList items;
        for (QAction* item : menu->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return items;
    };
    EXPECT_EQ(captions(menus[0]), (QStringList{"&Delete", "&Undo Delete", "-", "&Quit"}));
    EXPECT_EQ(captions(menus[1]), (QStringList{"Zoom &In", "Zoom &Out", "&Actual Size", "-",
                                               "Offset by &Half", "Status &Bar", "Sort by &Seams",
                                               "-", "Cha&nnels", "&Level", "La&yer", "E&xposure"}));
    // The index counts separators too: in the View menu 0 is "Zoom &In", 3 and 7 are separators,
    // and 8 is "Cha&nnels". It must name an item with a submenu, as menu() is null for the others.
    const auto itemsOf = [&](int index) {
        QStringList items;
        for (QAction* item : menus[1]->menu()->actions()[index]->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return items;
    };
    EXPECT_EQ(itemsOf(8), (QStringList{"&Colour", "&Red", "&Green", "&Blue", "&Alpha", "-",
                                       "Alpha over Chec&kerboard"}));
    EXPECT_EQ(itemsOf(9), (QStringList{"&Next Level", "&Previous Level", "&Top Level"}));
    EXPECT_EQ(itemsOf(10), (QStringList{"N&ext Layer", "P&revious Layer"}));
    EXPECT_EQ(form_->mn_Kill().shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(form_->mn_Undo().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_FALSE(form_->mn_Undo().isEnabled()) << "nothing to undo at start";
    EXPECT_EQ(form_->mn_Info().text(), "&Info...");
}

TEST_F(Form1Test, ClickShowsTilesAndFramesTheTexture) {
    const QImage texture = DistinctTexture(64, 32);
    const std::string path = SaveTexture(folder_, "stone.bmp", texture);
    start();
    clickEntry(0);
    EXPECT_EQ(form_->windowTitle(), TitleFor(path, 64, 32));
    // The picture is shown at its own size, one pixel for one pixel, next to the lists.
    EXPECT_EQ(form_->picImage().geometry(), QRect(160, 16, 64, 32));
    EXPECT_EQ(form_->TileWidth(), 64);
    EXPECT_EQ(form_->TileHeight(), 32);
    EXPECT_TRUE(tiledWith(texture));
    EXPECT_TRUE(form_->Shape1().visible);
    EXPECT_EQ(form_->Shape1().left, 158);
    EXPECT_EQ(form_->Shape1().top, 14);
    // The frame is five pixels larger than the picture each way: 64 + 5 = 69 and 32 + 5 = 37.
    EXPECT_EQ(form_->Shape1().width, 69);
    EXPECT_EQ(form_->Shape1().height, 37);
    EXPECT_EQ(beeps_, 0);
    EXPECT_EQ(form_->cursor().shape(), Qt::ArrowCursor);
}

// The image-format plugins mapped into this process now.
std::set<std::string> ImageFormatPlugins() {
    std::set<std::string> plugins;
    std::ifstream maps("/proc/self/maps");
    // A line of the map starts with an address range, and one library takes up several lines.
    // Cutting each line at "/imageformats/" drops the addresses, and the set then merges the
    // repeats into one entry.
    for (std::string line; std::getline(maps, line);)
        if (const auto at = line.find("/imageformats/"); at != std::string::npos)
            plugins.insert(line.substr(at));
    return plugins;
}

// The window's own pictures are read as what they are: nothing the program
// does asks Qt's image-format plugins, which only the decoder helpers run.
// (The texture is written byte by byte: Qt's writer would load them all.)
TEST_F(Form1Test, ShowsATextureWithoutLoadingAnImageFormatPlugin) {
    folder_.write("stone.bmp", picturetest::SolidBmp(64, 32, qRgb(90, 60, 30)));
    // Compared with a snapshot rather than with an empty set, since tests run earlier in the same
    // process may have loaded plugins by saving their textures.
    const std::set<std::string> before = ImageFormatPlugins();
    start();
    clickEntry(0);
    // Proves that the picture really was shown; an unchanged plugin set would mean nothing after a
    // failed click.
    ASSERT_EQ(form_->TileWidth(), 64);
    EXPECT_EQ(ImageFormatPlugins(), before);
}

TEST_F(Form1Test, OddTileSizesAreClippedAtTheRightAndBottomEdges) {
    // Neither side divides the usual screen size: across 800 pixels, 21 tiles fill 777 and the
    // last one shows only 23 of its 37 columns.
    const QImage texture = DistinctTexture(37, 23);
    SaveTexture(folder_, "odd.png", texture);
    start();
    // The default filter does not list *.png, so entry 0 exists only after this change.
    form_->PatternCombo().setListIndex(7);
    clickEntry(0);
    EXPECT_TRUE(tiledWith(texture));
}

TEST_F(Form1Test, ArrowKeysStepThroughTheFolder) {
    // The names also check the order of the list: tex2 must come before tex10, though a plain
    // comparison of characters would put tex10 first.
    const std::string first = SaveTexture(folder_, "tex2.bmp", DistinctTexture(8, 4));
    const std::string second = SaveTexture(folder_, "tex10.bmp", DistinctTexture(6, 5));
    start();
    clickEntry(0);
    EXPECT_EQ(form_->windowTitle(), TitleFor(first, 8, 4));
    QTest::keyClick(&form_->FileList(), Qt::Key_Down);
    EXPECT_EQ(form_->windowTitle(), TitleFor(second, 6, 5));
    QTest::keyClick(&form_->FileList(), Qt::Key_Up);
    EXPECT_EQ(form_->windowTitle(), TitleFor(first, 8, 4));
}

TEST_F(Form1Test, TheFirstKeysGoToTheFileListAfterStartAndEachChange) {
    const std::string first = SaveTexture(folder_, "a.bmp", DistinctTexture(8, 4));
    const std::string second = SaveTexture(folder_, "b.bmp", DistinctTexture(6, 5));
    folder_.makeFolder("inner");
    start();
    // The key goes to whichever widget holds the focus, not straight to the file list, so a lost
    // focus makes the test fail.
    const auto typed = [&](Qt::Key key) { QTest::keyClick(form_->focusWidget(), key); };
    // After start-up, then after a filter and a folder chosen (a drive chosen:
    // see the drives' tests).
    const std::function<void()> changes[] = {
        [] {},
        [&] { form_->PatternCombo().setListIndex(kDefaultFilterIndex); },
        [&] {
            // Going into the folder and back fills the list with the same two files again, with
            // none of them selected.
            openFolder(folder_.file("inner"));
            openFolder(folder_.path());
        },
    };
    for (const auto& change : changes) {
        // The loop variable is a reference into the array, so the difference of the addresses is
        // the number of the round.
        SCOPED_TRACE(&change - changes);
        change();
        ASSERT_EQ(form_->focusWidget(), &form_->FileList());
        // Nothing is selected yet: the first Down shows the first file.
        typed(Qt::Key_Down);
        EXPECT_EQ(form_->windowTitle(), TitleFor(first, 8, 4));
        typed(Qt::Key_End);
        EXPECT_EQ(form_->windowTitle(), TitleFor(second, 6, 5));
        // Takes the focus away, so that the next round passes only if its change brings the focus
        // back to the list.
        form_->DriveList().setFocus();
    }
}

TEST_F(Form1Test, ADecoderThatCannotStartIsNamedOnceAndEveryFileFails) {
    SaveTexture(folder_, "a.bmp", DistinctTexture(8, 4));
    SaveTexture(folder_, "b.bmp", DistinctTexture(6, 5));
    // Must be in place before start(), and stays until the end of the test body. The path lies in
    // the temporary folder, where no such program was written.
    const platform::ScopedOverride<platform::picture::DecoderOverrides> missing(
        {.program = folder_.file("no-such-decoder"), .baseDeadline = {}});
    start();
    // Each click goes to another entry than the one before, so each one is a new selection and a
    // new attempt to decode: three beeps, but only one message.
    for (const int entry : {0, 1, 0}) {
        clickEntry(entry);
        EXPECT_EQ(form_->windowTitle(), FailureTitle());
    }
    EXPECT_EQ(beeps_, 3);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_THAT(messages_.front().toStdString(),
                ::testing::HasSubstr("the picture decoder mosaivo-decoder could not be started"));
}

TEST_F(Form1Test, OnePixelWideTextureShowsWithoutTiles) {
    const QImage texture = DistinctTexture(16, 8);
    SaveTexture(folder_, "a.bmp", texture);
    const std::string thin = SaveTexture(folder_, "b.bmp", DistinctTexture(1, 9));
    start();
    clickEntry(0);
    clickEntry(1);
    EXPECT_EQ(form_->windowTitle(), TitleFor(thin, 1, 9));
    EXPECT_EQ(form_->picImage().size(), QSize(1, 9));
    // The new picture is too narrow to tile, so the background keeps the tiles of the 16 × 8
    // texture shown before it.
    EXPECT_TRUE(tiledWith(texture));
    EXPECT_TRUE(form_->Shape1().visible);
    // The frame keeps its former size as well: 16 + 5 = 21 and 8 + 5 = 13, not the 6 × 14 that the
    // thin picture would give.
    EXPECT_EQ(form_->Shape1().width, 21);
    EXPECT_EQ(form_->Shape1().height, 13);
}

TEST_F(Form1Test, UnreadableFileBeepsAndKeepsThePreviousTexture) {
    const QImage texture = DistinctTexture(12, 10);
    SaveTexture(folder_, "a.bmp", texture);
    folder_.write("b.txt", "not a picture at all");
    start();
    // Index 7 also lists b.txt, which the default filter would hide; it becomes entry 1.
    form_->PatternCombo().setListIndex(7);
    clickEntry(0);
    clickEntry(1);
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(form_->windowTitle(), FailureTitle());
    // After a failure the title changes and the frame goes, but the old picture and its tiles
    // stay. No message box opens, unlike when the decoder cannot be started at all.
    EXPECT_FALSE(form_->Shape1().visible);
    EXPECT_EQ(form_->picImage().picture().size(), QSize(12, 10));
    EXPECT_TRUE(tiledWith(texture));
    EXPECT_EQ(form_->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Form1Test, FolderAndFilterChangesClearTheView) {
    SaveTexture(folder_, "a.bmp", DistinctTexture(12, 10));
    folder_.makeFolder("inner");
    start();
    // Taken before a texture is shown. If tiles were left behind, this spot would show texture
    // pixel (500 % 12, 300 % 10) = (8, 0), whose colour is 51, 7, 8.
    const QColor background = form_->surface().backingImage().pixelColor(500, 300);
    for (int change = 0; change < 2; ++change) {
        // The second round starts with the filter left at 0 by the first; both settings are put
        // back so that entry 0 is a.bmp again.
        form_->DirList().setPath(folder_.path());
        form_->PatternCombo().setListIndex(6);
        clickEntry(0);
        ASSERT_TRUE(form_->Shape1().visible);
        if (change == 0)
            form_->PatternCombo().setListIndex(0);
        else
            form_->DirList().setPath(folder_.file("inner"));
        EXPECT_EQ(form_->FileList().listIndex(), -1);
        EXPECT_EQ(form_->windowTitle(), BaseTitle());
        EXPECT_FALSE(form_->Shape1().visible);
        EXPECT_TRUE(form_->picImage().picture().isNull());
        EXPECT_EQ(form_->surface().backingImage().pixelColor(500, 300), background);
    }
}

TEST_F(Form1Test, ResizeRetilesAndMinimizedDoesNothing) {
    const QImage texture = DistinctTexture(30, 20);
    SaveTexture(folder_, "a.bmp", texture);
    start();
    clickEntry(0);
    // The window starts maximized, so it is made normal before it is given a size of its own.
    form_->setFormWindowState(platform::WindowState::Normal);
    form_->resize(900, 700);
    QApplication::processEvents();
    EXPECT_TRUE(tiledWith(texture));
    const float comboTop = static_cast<float>(form_->PatternCombo().y());
    // The filter box sits on the bottom edge of the client area, and the three lists above it
    // follow one another with gaps of 6 pixels.
    EXPECT_EQ(comboTop, form_->clientHeight() - static_cast<float>(form_->PatternCombo().height()));
    EXPECT_EQ(form_->DirList().y(), form_->DriveList().y() + form_->DriveList().height() + 6);
    EXPECT_EQ(form_->FileList().y(), form_->DirList().y() + form_->DirList().height() + 6);

    // Blackened by hand as a marker: retiling on minimizing would bring back the texture's first
    // pixel, 11, 7, 0, at the origin.
    form_->surface().backingImage().fill(Qt::black);
    form_->setFormWindowState(platform::WindowState::Minimized);
    QApplication::processEvents();
    EXPECT_EQ(form_->surface().backingImage().pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(Form1Test, UnreadableDriveRestoresTheSelectorSilently) {
    start();
    // The temporary folder may be on a drive of its own (a tmpfs /tmp).
    const platform::BytePath shownDrive = form_->DriveList().drive();
    // Adds a drive to the mount table whose folder does not exist, so choosing it fails when its
    // folder is read, not for want of an entry.
    const platform::ScopedOverride<platform::MountTableOverride> drives(
        testsupport::OwnDrives({"/nonexistent-mosaivo-drive"}, platform::ReadMountTable()));
    // First a choice that works, then the one that fails: the selector must end on the drive it
    // showed at first, and the folder list must not move.
    form_->DriveList().setDrive(folder_.path());
    form_->DriveList().setDrive("/nonexistent-mosaivo-drive");
    EXPECT_EQ(form_->DriveList().drive(), shownDrive);
    EXPECT_EQ(form_->DirList().path(), folder_.path());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(beeps_, 0);
}

TEST_F(Form1Test, TypingInTheFilterFieldChangesNothing) {
    folder_.write("a.bmp", "x");
    folder_.write("b.txt", "x");
    start();
    QLineEdit* edit = form_->PatternCombo().lineEdit();
    // Selecting the text makes the typing replace it. Return would otherwise be the moment when an
    // editable combo box takes the typed text as a choice.
    edit->selectAll();
    QTest::keyClicks(edit, "All Files (*.*)");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form_->PatternCombo().listIndex(), 6);
    EXPECT_EQ(form_->FileList().pattern(), "*.gif;*.jpg;*.ico;*.bmp;*.wmf;*.dib");
    // Only a.bmp is listed; had the typed filter been taken up, b.txt would be there too.
    EXPECT_EQ(form_->FileList().listCount(), 1);
}

TEST_F(Form1Test, FolderThatCannotBeOpenedIsReportedAndTheProgramGoesOn) {
    const std::string gone = folder_.makeFolder("gone");
    start();
    // Removed only after the list was filled. No events are processed from here to the activation,
    // so the stale entry is still there to be opened.
    rmdir(gone.c_str());
    // value(0) gives a null pointer when nothing matches, which the next line catches.
    QListWidgetItem* item = form_->DirList().findItems("gone", Qt::MatchContains).value(0);
    ASSERT_NE(item, nullptr);
    form_->DirList().setCurrentItem(item);  // as the user's double click marks it
    emit form_->DirList().itemActivated(item);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QString::fromStdString(gone))) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains("No such file")) << messages_[0].toStdString();
    EXPECT_EQ(form_->DirList().path(), folder_.path());
    // The last part of the path, which is how the list names its own folder: "/tmp/abc" gives
    // "abc".
    const std::string shown = folder_.path().substr(folder_.path().rfind('/') + 1);
    EXPECT_EQ(form_->DirList().currentItem()->text().trimmed(), QString::fromStdString(shown))
        << "the list marks its own folder again";
}

}  // namespace
}  // namespace viewer::testing
