// The View menu and the status bar: zoom, offset by half and the facts that
// help judge whether the shown texture tiles.
#include <sys/stat.h>

#include <QMenuBar>
#include <algorithm>

#include "platform/core/failure.h"
#include "platform/forms/services.h"
#include "viewer/form1.h"
#include "viewer/rules/seam_texts.h"
#include "viewer/rules/selected_file_path.h"
#include "viewer/rules/status_texts.h"
#include "viewer/rules/tile_plan.h"
#include "viewer/rules/zoom.h"
#include "viewer/texture_view.h"

namespace viewer {
namespace {

// Qt's zoom keys of the platform, plus the ones a user of any other viewer
// tries; all need Ctrl, since the file list takes plain letters for
// type-ahead.
QList<QKeySequence> ZoomKeys(QKeySequence::StandardKey standard, const QKeySequence& extra) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    // The platform's own bindings may already hold the extra key, and it is added only when they
    // don't, so no key is listed twice.
    if (!keys.contains(extra)) keys << extra;
    return keys;
}

}  // namespace

void Form1::createViewMenu() {
    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    mnZoomIn_ = addMenuItem(viewMenu, tr("Zoom &In"), [this] { mn_ZoomIn_Click(); });
    mnZoomIn_->setShortcuts(ZoomKeys(QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)));
    mnZoomOut_ = addMenuItem(viewMenu, tr("Zoom &Out"), [this] { mn_ZoomOut_Click(); });
    mnZoomOut_->setShortcuts(
        ZoomKeys(QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)));
    mnActualSize_ = addMenuItem(
        viewMenu, tr("&Actual Size"), [this] { mn_ActualSize_Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_0));
    viewMenu->addSeparator();
    mnOffsetByHalf_ = addMenuItem(
        viewMenu, tr("Offset by &Half"), [this] { mn_OffsetByHalf_Click(); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    mnOffsetByHalf_->setCheckable(true);
    mnStatusBar_ = addMenuItem(viewMenu, tr("Status &Bar"), [this] { mn_StatusBar_Click(); });
    mnStatusBar_->setCheckable(true);
    mnSortBySeams_ =
        addMenuItem(viewMenu, tr("Sort by &Seams"), [this] { mn_SortBySeams_Click(); });
    mnSortBySeams_->setCheckable(true);
    // The callback may only reach the bar once it exists: statusBar_ is made further down, but
    // mnStatusBar_ starts unchecked, so until then updateStatusBar returns before using it.
    seamSorting_ = std::make_unique<SeamSorting>(FileList(), [this] { updateStatusBar(); });
    viewMenu->addSeparator();
    createTextureMenus(viewMenu);

    statusBar_ = new ViewStatusBar(this);
    setStatusBar(statusBar_);
    // Hidden to match the unchecked menu item; mn_StatusBar_Click keeps the two in step from here
    // on.
    statusBar_->hide();
}

void Form1::mn_ZoomIn_Click() { setZoomStep(zoomStep_ + 1); }

void Form1::mn_ZoomOut_Click() { setZoomStep(zoomStep_ - 1); }

void Form1::mn_ActualSize_Click() { setZoomStep(0); }

void Form1::mn_OffsetByHalf_Click() {
    offsetByHalf_ = mnOffsetByHalf_->isChecked();
    TileBackground();
}

void Form1::mn_StatusBar_Click() {
    // The client area shrinks or grows by the bar; its resize lays out the
    // column and the tiles again.
    statusBar_->setVisible(mnStatusBar_->isChecked());
    // While the bar is off updateStatusBar gathers nothing, so a bar just shown has to be filled
    // here.
    updateStatusBar();
}

void Form1::mn_SortBySeams_Click() { seamSorting_->setOn(mnSortBySeams_->isChecked()); }

// Every zoom command ends here. A step past either end is clamped back: zooming in at
// kLargestZoomStep asks for one more, gets the current step again and returns without a beep or a
// redraw.
void Form1::setZoomStep(int step) {
    step = std::clamp(step, kSmallestZoomStep, kLargestZoomStep);
    if (step == zoomStep_) return;
    if (!fitsAtZoom(step)) {
        // The shown texture can't be that large; the view stays as it is.
        platform::Beep();
        return;
    }
    // Stored before TileBackground, since showZoomedView reads the step from this field and not
    // from an argument.
    zoomStep_ = step;
    mnZoomIn_->setEnabled(step < kLargestZoomStep);
    mnZoomOut_->setEnabled(step > kSmallestZoomStep);
    TileBackground();
}

// With no file selected or a null picture there is nothing to outgrow a limit, so any step fits.
bool Form1::fitsAtZoom(int step) {
    const QImage& picture = picImage().picture();
    if (FileList().fileName().empty() || picture.isNull()) return true;
    try {
        const TileSize tile = ZoomedTileSize(picture.width(), picture.height(), step);
        // Called only for its check, the result is dropped: a platform::Failure from here or from
        // the line above means the step doesn't fit. Other exceptions pass through to the caller.
        MakeFrameSize(tile.width, tile.height);
        return true;
    } catch (const platform::Failure&) {
        return false;
    }
}

void Form1::showZoomedView(QSize visible) {
    const QImage& picture = picImage().picture();
    // At step 0 without the offset the picture is shown as it is, so no view image has to be made.
    if (picture.isNull() || (zoomStep_ == 0 && !offsetByHalf_)) {
        picImage().showPicture();
        return;
    }
    const TileSize tile = ZoomedTileSize(picture.width(), picture.height(), zoomStep_);
    const QSize tileSize(tile.width, tile.height);
    // The full tile size goes along because the view may be smaller: for a 4096 × 4096 tile and a
    // visible area of 800 × 600, the image is 800 × 600 while tileSize stays 4096 × 4096.
    picImage().showView(
        MakeTextureView(picture, tileSize, offsetByHalf_, visible, picImage().background()),
        tileSize);
}

// Collects the facts anew on each call. One that doesn't apply keeps its empty string, and the bar
// hides that field, so nothing stale from the previous file remains.
void Form1::updateStatusBar() {
    if (!mnStatusBar_ || !mnStatusBar_->isChecked()) return;
    ViewStatusBar::Facts facts;
    facts.zoom = ZoomText(zoomStep_);
    facts.position = ListPositionText(FileList().listIndex(), FileList().listCount());
    const std::string name = FileList().fileName();
    struct stat info {};
    // An empty name skips the stat call, and a failing stat, as for a file deleted meanwhile, just
    // leaves the size out.
    if (!name.empty() && ::stat(SelectedFilePath(FileList().path(), name).c_str(), &info) == 0)
        facts.fileSize = FileSizeText(info.st_size);
    if (Shape1().visible)
        facts.seams = SeamsText(seams_.of(picImage().picture(), picImage().background()));
    if (const auto progress = seamSorting_->progress())
        facts.scoring = ScoringProgressText(progress->scored, progress->count);
    if (!name.empty()) addTextureFacts(facts);
    statusBar_->showFacts(facts);
    // With no pointer position the empty string clears the last readout.
    statusBar_->showTexel(pointer_ ? texelTextAt(*pointer_) : QString());
}

}  // namespace viewer
