// The View menu on the running window: zoom kept across files, offset by
// half, the status bar, and the classic view back at 100 %.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <algorithm>

#include "platform/picture/seams/seam_measure.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/viewer/form1_fixture.h"
#include "viewer/rules/seam_texts.h"
#include "viewer/rules/titles.h"
#include "viewer/texture_view.h"

namespace viewer::testing {
namespace {

// Runs the View menu's commands on a live window and checks what it then shows: zoom, offset by
// half, the status bar and sorting by seams. A test saves textures into the fixture's folder,
// calls start(), picks files with clickEntry() and fires actions through trigger(), which settles
// the window before the next check. The tiles are compared either with a picture the test builds,
// through tiledWith(), or with an earlier grab from backing(). beeps_ adds up over a whole test,
// so a later expectation includes the earlier beeps.
class Form1ViewMenuTest : public Form1Test {
  protected:
    // The window after every pending layout and paint.
    void settle() {
        // Handling one event can post another, as when a new layout asks for a repaint, so a
        // second pass picks up what the first left queued.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The action's handlers run at once, but the repaints they ask for wait in the event queue; a
    // grab taken without settling could still show the old tiles.
    void trigger(QAction& item) {
        item.trigger();
        settle();
    }
    QImage backing() { return form_->surface().backingImage(); }
};

TEST_F(Form1ViewMenuTest, ZoomIsKeptAcrossFilesAndActualSizeRestoresTheClassicView) {
    const QImage first = DistinctTexture(64, 32);
    const QImage second = DistinctTexture(40, 24);
    const std::string firstPath = SaveTexture(folder_, "a.bmp", first);
    SaveTexture(folder_, "b.bmp", second);
    start();
    clickEntry(0);
    // Kept for the end of the test, where going back to 100 % has to give the same pixels again,
    // not just the same sizes.
    const QImage classic = backing();
    const QString title = form_->windowTitle();

    trigger(form_->mn_ZoomOut());
    EXPECT_EQ(form_->ZoomStep(), -1);
    EXPECT_EQ(form_->windowTitle(), title);
    // Zooming moves no corner: the preview stays at (160, 16) and only its size halves, from 64 ×
    // 32 to 32 × 16.
    EXPECT_EQ(form_->picImage().geometry(), QRect(160, 16, 32, 16));
    // The frame is 5 larger than the tile each way: 32 + 5 = 37 and 16 + 5 = 21 here, and 64 + 5 =
    // 69 once the zoom is back at 100 %.
    EXPECT_EQ(form_->Shape1().width, 37);
    EXPECT_EQ(form_->Shape1().height, 21);
    EXPECT_TRUE(tiledWith(MakeTextureView(first, {32, 16}, false, {32, 16})));

    // No menu command comes between, so the kept step -1 alone has to halve the new file's 40 ×
    // 24.
    clickEntry(1);
    EXPECT_EQ(form_->ZoomStep(), -1);
    EXPECT_EQ(form_->TileWidth(), 20);
    EXPECT_EQ(form_->TileHeight(), 12);
    EXPECT_TRUE(tiledWith(MakeTextureView(second, {20, 12}, false, {20, 12})));

    // From step -1 two steps lead past 100 % to step 1, so 40 × 24 becomes 80 × 48.
    trigger(form_->mn_ZoomIn());
    trigger(form_->mn_ZoomIn());
    EXPECT_EQ(form_->TileWidth(), 80);
    EXPECT_TRUE(tiledWith(MakeTextureView(second, {80, 48}, false, {80, 48})));

    clickEntry(0);
    trigger(form_->mn_ActualSize());
    EXPECT_EQ(form_->ZoomStep(), 0);
    EXPECT_EQ(form_->picImage().geometry(), QRect(160, 16, 64, 32));
    EXPECT_EQ(form_->Shape1().width, 69);
    EXPECT_EQ(backing(), classic);
    EXPECT_EQ(form_->windowTitle(), FileTitle(firstPath, 64, 32));
    EXPECT_EQ(beeps_, 0);
}

TEST_F(Form1ViewMenuTest, ZoomStopsAtSixteenthAndSixteenTimes) {
    start();
    // The zoom is 2^step, so step -4 is a sixteenth. Four steps reach it from 0; the last two find
    // the action disabled, and triggering a disabled QAction does nothing.
    for (int i = 0; i < 6; ++i) trigger(form_->mn_ZoomOut());
    EXPECT_EQ(form_->ZoomStep(), -4);
    EXPECT_FALSE(form_->mn_ZoomOut().isEnabled());
    // From -4 to 4 takes eight steps, which leaves two to press against the upper end.
    for (int i = 0; i < 10; ++i) trigger(form_->mn_ZoomIn());
    EXPECT_EQ(form_->ZoomStep(), 4);
    EXPECT_FALSE(form_->mn_ZoomIn().isEnabled());
    EXPECT_TRUE(form_->mn_ZoomOut().isEnabled());
    EXPECT_EQ(form_->mn_ActualSize().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    // A standard key can stand for several key sequences on a platform, so the test looks for one
    // among the action's shortcuts instead of comparing the whole list.
    EXPECT_TRUE(form_->mn_ZoomIn().shortcuts().contains(QKeySequence(QKeySequence::ZoomIn)));
    EXPECT_TRUE(form_->mn_ZoomOut().shortcuts().contains(QKeySequence(QKeySequence::ZoomOut)));
}

TEST_F(Form1ViewMenuTest, ATextureTooLargeForTheZoomTakesTheLoadingFailurePath) {
    SaveTexture(folder_, "a.bmp", DistinctTexture(64, 32));
    // The width puts the limit between two steps: 2100 × 8 = 16800 fits a signed 16-bit size,
    // whose largest value is 32767, while 2100 × 16 = 33600 doesn't.
    SaveTexture(folder_, "b.bmp", DistinctTexture(2100, 4));
    start();
    clickEntry(0);
    for (int i = 0; i < 4; ++i) trigger(form_->mn_ZoomIn());
    ASSERT_EQ(form_->ZoomStep(), 4);
    EXPECT_EQ(form_->TileWidth(), 1024);
    // Grabbed while a.bmp is tiled at 1024 wide, to show that the failed load below leaves those
    // tiles on the window.
    const QImage tiles = backing();
    clickEntry(1);  // 2100 × 16 is past the 16-bit range
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(form_->windowTitle(), FailureTitle());
    EXPECT_FALSE(form_->Shape1().visible);
    EXPECT_EQ(backing(), tiles);

    // Zooming in on a texture that can't take it beeps and keeps the view.
    trigger(form_->mn_ActualSize());
    for (int i = 0; i < 3; ++i) trigger(form_->mn_ZoomIn());
    EXPECT_EQ(form_->ZoomStep(), 3);
    EXPECT_EQ(form_->TileWidth(), 16800);
    // The refused step leaves the zoom at 3. The count going from 1 to 2 also shows that the
    // return to 100 % and the three steps before this one were silent.
    trigger(form_->mn_ZoomIn());
    EXPECT_EQ(form_->ZoomStep(), 3);
    EXPECT_EQ(beeps_, 2);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Form1ViewMenuTest, OffsetByHalfRollsEveryCopy) {
    // Odd sides have no exact middle, so they pin the rounding: 37 / 2 = 18 and 23 / 2 = 11 is
    // where the texture's pixel (0, 0) lands in each copy. In copy (5, 3) that is (18 + 185, 11 +
    // 69) = (203, 80).
    const QImage texture = DistinctTexture(37, 23);
    SaveTexture(folder_, "odd.bmp", texture);
    start();
    clickEntry(0);
    const QImage classic = backing();
    trigger(form_->mn_OffsetByHalf());
    ASSERT_TRUE(form_->mn_OffsetByHalf().isChecked());
    EXPECT_EQ(form_->TileWidth(), 37);
    EXPECT_TRUE(tiledWith(MakeTextureView(texture, {37, 23}, true, {37, 23})));
    // The corner pixel in the middle of copies across the window.
    for (const QPoint copy : {QPoint(0, 0), QPoint(5, 3), QPoint(20, 10)})
        EXPECT_EQ(backing().pixel(18 + 37 * copy.x(), 11 + 23 * copy.y()), texture.pixel(0, 0));
    trigger(form_->mn_OffsetByHalf());
    EXPECT_EQ(backing(), classic);
}

// Only the part of a picture with alpha that can be on screen is drawn over
// the preview's background for the tiles: however the window and the zoom
// change, the tiles are those of the whole picture drawn over it.
TEST_F(Form1ViewMenuTest, APictureWithAlphaLargerThanTheWindowTilesAsThePreviewShowsIt) {
    const QImage large = picturetest::TranslucentPicture(1100, 700);
    const QImage strip = picturetest::TranslucentPicture(1300, 30);
    // PNG holds the alpha; the filter shown at start lists .bmp, and the
    // content tells the format.
    const auto savePng = [this](const std::string& name, const QImage& image) {
        // A failed ASSERT_TRUE in here returns from the lambda alone: the failure is recorded and
        // no file is written, but the test itself goes on.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        folder_.write(name, bytes.toStdString());
    };
    savePng("a.bmp", large);
    savePng("b.bmp", strip);
    start();
    // The expected picture is blended in full, whatever the window's size, with the background
    // colour the preview has at the time of the call.
    const auto overBackground = [this](const QImage& picture) {
        const platform::PictureBox& box = form_->picImage();
        return picturetest::DrawnOver(picture, box.palette().color(box.backgroundRole()));
    };
    clickEntry(0);
    // Makes sure the case is the intended one: the preview has to reach past the window's right
    // edge, or nothing of it would be out of sight.
    EXPECT_GT(form_->picImage().geometry().right(), form_->surface().width());
    EXPECT_TRUE(tiledWith(overBackground(large)));
    // Shrinks the window and then enlarges it; the larger size uncovers parts that a picture cut
    // to the smaller window would lack.
    for (const QSize size : {QSize(400, 300), QSize(780, 580)}) {
        form_->resize(size);
        settle();
        EXPECT_TRUE(tiledWith(overBackground(large))) << size.width() << " x " << size.height();
    }
    trigger(form_->mn_ZoomIn());
    // Limits the expected view to what the window can show of 2200 × 1400. It also serves the
    // half-size check below, as the window isn't resized in between.
    const QSize client = form_->surface().deviceSize();
    EXPECT_TRUE(tiledWith(MakeTextureView(overBackground(large), {2200, 1400}, false, client)));
    trigger(form_->mn_ActualSize());
    trigger(form_->mn_ZoomOut());
    trigger(form_->mn_OffsetByHalf());
    EXPECT_TRUE(tiledWith(MakeTextureView(overBackground(large), {550, 350}, true, client)));
    trigger(form_->mn_OffsetByHalf());
    trigger(form_->mn_ActualSize());
    EXPECT_TRUE(tiledWith(overBackground(large)));
    // The seams too are those of the picture as the preview shows it.
    trigger(form_->mn_StatusBar());
    EXPECT_EQ(form_->StatusBar().facts().seams,
              SeamsText(platform::picture::MeasureSeams(overBackground(large))));
    trigger(form_->mn_StatusBar());
    // Wider than the window and repeated down it.
    clickEntry(1);
    EXPECT_EQ(form_->TileHeight(), 30);
    EXPECT_TRUE(tiledWith(overBackground(strip)));
    EXPECT_EQ(beeps_, 0);
}

TEST_F(Form1ViewMenuTest, StatusBarShowsTheFactsAndTheColumnFollowsTheSmallerClient) {
    SaveTexture(folder_, "a.bmp", DistinctTexture(64, 32));
    SaveTexture(folder_, "b.bmp", DistinctTexture(2, 9));
    start();
    EXPECT_FALSE(form_->StatusBar().isVisible());
    const int fullHeight = form_->surface().height();
    clickEntry(0);
    trigger(form_->mn_StatusBar());
    ASSERT_TRUE(form_->StatusBar().isVisible());
    EXPECT_LT(form_->surface().height(), fullHeight);
    const QRect combo = form_->PatternCombo().geometry();
    // QRect::bottom() is top + height - 1, so the 1 turns it into the edge itself: the column ends
    // exactly where the smaller surface does.
    EXPECT_EQ(combo.bottom() + 1, form_->surface().height());
    EXPECT_LE(form_->FileList().geometry().bottom(), combo.top());
    EXPECT_TRUE(tiledWith(DistinctTexture(64, 32)));

    // A copy of the facts as they are now, so it has to be fetched again after the zoom and the
    // file change.
    ViewStatusBar::Facts facts = form_->StatusBar().facts();
    EXPECT_EQ(facts.zoom, "100 %");
    EXPECT_EQ(facts.position, "1 / 2");
    // The sum is 6198 bytes, and 6198 / 1024 = 6.05 is shown as 6.1.
    EXPECT_EQ(facts.fileSize, "6.1 KiB");  // 54 + 64 × 32 × 3 bytes
    EXPECT_TRUE(facts.seams.startsWith("Seams: H ")) << facts.seams.toStdString();

    trigger(form_->mn_ZoomOut());
    clickEntry(1);
    facts = form_->StatusBar().facts();
    EXPECT_EQ(facts.zoom, "50 %");
    EXPECT_EQ(facts.position, "2 / 2");
    EXPECT_EQ(facts.seams, "");  // too narrow to score

    trigger(form_->mn_StatusBar());
    EXPECT_FALSE(form_->StatusBar().isVisible());
    EXPECT_EQ(form_->surface().height(), fullHeight);
}

TEST_F(Form1ViewMenuTest, SortBySeamsListsTheWorstFirstInTheLiveFolderTooAndOffRestoresTheOrder) {
    // A larger argument gives a worse seam, and the names run the other way, so the order by name
    // can't pass for the order by seams.
    SaveTexture(folder_, "a.bmp", SeamedTexture(0));
    SaveTexture(folder_, "b.bmp", SeamedTexture(1));
    SaveTexture(folder_, "c.bmp", SeamedTexture(5));
    start();
    clickEntry(0);
    const QString title = form_->windowTitle();
    trigger(form_->mn_StatusBar());
    EXPECT_FALSE(form_->mn_SortBySeams().isChecked());

    trigger(form_->mn_SortBySeams());
    // The new order arrives some time after the command, so the list is polled for up to ten
    // seconds while events keep running.
    const auto listed = [&](std::vector<std::string> names) {
        return QTest::qWaitFor([&] { return listedNames() == names; }, 10000);
    };
    ASSERT_TRUE(listed({"c.bmp", "b.bmp", "a.bmp"})) << ::testing::PrintToString(listedNames());
    // The selection follows the name, not the row: a.bmp has moved from the first row to the
    // third.
    EXPECT_EQ(form_->FileList().fileName(), "a.bmp");
    EXPECT_EQ(form_->windowTitle(), title);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->StatusBar().facts().scoring.isEmpty(); }));

    // Saved while the window is open, so the live folder has to bring it in. Its 3 belongs between
    // the 5 of c.bmp and the 1 of b.bmp.
    SaveTexture(folder_, "e.bmp", SeamedTexture(3));
    ASSERT_TRUE(listed({"c.bmp", "e.bmp", "b.bmp", "a.bmp"}))
        << ::testing::PrintToString(listedNames());
    EXPECT_EQ(form_->FileList().fileName(), "a.bmp");

    trigger(form_->mn_SortBySeams());
    // Compared without polling: turning the sorting off has to restore the order by name at once,
    // with the late e.bmp in its place.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "e.bmp"}));
    EXPECT_EQ(form_->FileList().fileName(), "a.bmp");
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace viewer::testing
