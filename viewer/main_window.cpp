#include "viewer/form1.h"

#include <QMenuBar>
#include <exception>

#include "platform/core/mount_watch.h"
#include "platform/fs/folder_watch.h"
#include "platform/picture/client/load_picture.h"
#include "resources/pictures.h"
#include "viewer/rules/column_layout.h"
#include "viewer/rules/filters.h"
#include "viewer/rules/int16.h"
#include "viewer/rules/tile_plan.h"
#include "viewer/rules/titles.h"
#include "viewer/tiling.h"

namespace viewer {
namespace {

// Design places (left, top, width, height) in pixels.
constexpr QRect kDriveListPlace(0, 0, 145, 21);
constexpr QRect kDirListPlace(0, 24, 145, 77);
constexpr QRect kFileListPlace(0, 104, 145, 123);
constexpr QRect kPatternComboPlace(0, 240, 145, 21);
constexpr QRect kPreviewPlace(160, 16, 89, 65);
constexpr QRect kShapePlace(176, 120, 81, 65);
constexpr int kShapeLineWidth = 4;
// Restored place and outer size of the window; the frame of a classic
// sizable window takes 4 px each side and 26 px for the caption.
constexpr QRect kWindowPlace(76, 120, 581, 379);
constexpr int kFrameSide = 4;
constexpr int kCaption = 26;

// A control keeps at least its design height, more where the style needs it
// to show its text whole.
void PlaceAtDesign(QWidget& control, const QRect& place) {
    control.setGeometry(place.x(), place.y(), place.width(),
                        std::max(place.height(), control.sizeHint().height()));
}

void Apply(QWidget& control, const Placement& placement) {
    control.setGeometry(ToInt16(placement.left), ToInt16(placement.top), ToInt16(placement.width),
                        placement.height ? ToInt16(*placement.height) : control.height());
}

}  // namespace

Form1::Form1(platform::BytePath startFolder, std::optional<platform::BytePath> argument,
             QWidget* parent)
    : platform::Form(parent), startFolder_(std::move(startFolder)), argument_(std::move(argument)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(resources::MainWindowIcon());
    setGeometry(kWindowPlace.x() + kFrameSide, kWindowPlace.y() + kCaption,
                kWindowPlace.width() - 2 * kFrameSide,
                kWindowPlace.height() - kCaption - kFrameSide);
    createControls();
    createMenus();
    surface().onMouseMove = [this](QPointF position) { Form_MouseMove(position); };
    surface().onMouseLeave = [this] { Form_MouseLeave(); };
    folderWatch_ = std::make_unique<platform::FolderWatch>(
        [this](platform::FolderChange change) { FolderWatch_Change(std::move(change)); });
    mountWatch_ = std::make_unique<platform::MountWatch>([this] { MountWatch_Change(); });
}

Form1::~Form1() = default;

void Form1::createControls() {
    QWidget* client = &surface();
    driveList_ = new platform::DriveListBox(client);
    dirList_ = new platform::DirListBox(client);
    fileList_ = new platform::FileListBox(client);
    patternCombo_ = new platform::ComboBox(QStringLiteral("Combo1"), client);
    picImage_ = new platform::PictureBox(client);
    driveList_->setObjectName(QStringLiteral("DriveList"));
    dirList_->setObjectName(QStringLiteral("DirList"));
    fileList_->setObjectName(QStringLiteral("FileList"));
    patternCombo_->setObjectName(QStringLiteral("PatternCombo"));
    picImage_->setObjectName(QStringLiteral("picImage"));

    PlaceAtDesign(*driveList_, kDriveListPlace);
    dirList_->setGeometry(kDirListPlace);
    fileList_->setGeometry(kFileListPlace);
    PlaceAtDesign(*patternCombo_, kPatternComboPlace);
    picImage_->setGeometry(kPreviewPlace);

    platform::Shape& frame = Shape1();
    frame.left = kShapePlace.x();
    frame.top = kShapePlace.y();
    frame.width = kShapePlace.width();
    frame.height = kShapePlace.height();
    frame.lineWidth = kShapeLineWidth;
    frame.visible = false;

    driveList_->onChange = [this] { DriveList_Change(); };
    dirList_->onChange = [this] { DirList_Change(); };
    patternCombo_->onClick = [this] { PatternCombo_Click(); };
    fileList_->onClick = [this] { FileList_Click(); };
}

void Form1::createMenus() {
    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    mnKill_ = addMenuItem(
        fileMenu, tr("&Delete"),
        [this] {
            if (onDeleteCommand) onDeleteCommand();
        },
        QKeySequence(Qt::Key_Delete));
    mnUndo_ = addMenuItem(
        fileMenu, tr("&Undo Delete"),
        [this] {
            if (onUndoCommand) onUndoCommand();
        },
        QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnUndo_->setEnabled(false);  // nothing trashed yet
    fileMenu->addSeparator();
    addMenuItem(fileMenu, tr("&Quit"), [this] { mn_End_Click(); });
    createViewMenu();
    QMenu* infoMenu = menuBar()->addMenu(tr("&?"));
    mnInfo_ = addMenuItem(infoMenu, tr("&Info..."), [this] {
        if (onInfoCommand) onInfoCommand();
    });
}

void Form1::Form_Load() {
    for (const QString& label : FilterLabels()) PatternCombo().addEntry(label);
    PatternCombo().setListIndex(kDefaultFilterIndex);
    if (!argument_ || !openArgument(*argument_)) {
        DriveList().setDrive(startFolder_);
        // A start folder that can't be read (no permission, removed meanwhile)
        // gives way to the nearest one above it that can.
        DirList().setNearestPath(startFolder_);
    }
    Shape1().top = static_cast<float>(picImage().y() - 2);
    Shape1().left = static_cast<float>(picImage().x() - 2);
    setFormWindowState(platform::WindowState::Maximized);
    focusFileList();
}

void Form1::Form_Resize() {
    if (formWindowState() == platform::WindowState::Minimized) return;
    namespace layout = column_layout;
    const int16_t width = layout::ColumnWidth(static_cast<float>(DriveList().width()));
    Apply(DriveList(), layout::DriveList(width));
    Apply(PatternCombo(),
          layout::PatternCombo(width, clientHeight(), static_cast<float>(PatternCombo().height())));
    const int16_t listHeight = layout::ListHeight(static_cast<float>(PatternCombo().y()),
                                                  static_cast<float>(DriveList().y()),
                                                  static_cast<float>(DriveList().height()));
    Apply(DirList(), layout::DirList(width, static_cast<float>(DriveList().y()),
                                     static_cast<float>(DriveList().height()), listHeight));
    Apply(FileList(), layout::FileList(width, static_cast<float>(DirList().y()),
                                       static_cast<float>(DirList().height()), listHeight));
    TileBackground();
}

void Form1::DriveList_Change() {
    try {
        DirList().setDrive(DriveList().drive());
        ResetView();
        focusFileList();
    } catch (const std::exception&) {
        // A drive that can't be read (no medium, no access): back to the drive
        // of the folder shown, without a word.
        DriveList().setDrive(DirList().path());
    }
}

void Form1::DirList_Change() {
    // Moving across a mount point, either way, moves the drive selector with it.
    DriveList().followPath(DirList().path());
    FileList().setPath(DirList().path(), DirList().takeEntriesRead());
    seamSorting_->listRead();
    watchShownFolder();
    dropPictureWork();
    ResetView();
    focusFileList();
}

void Form1::PatternCombo_Click() {
    FileList().setPattern(PatternFromLabel(PatternCombo().entry(PatternCombo().listIndex())));
    seamSorting_->listRead();
    dropPictureWork();
    ResetView();
    focusFileList();
}

void Form1::ResetView() {
    if (!FileList().fileName().empty()) return;
    texture_ = {};
    picImage().setPicture(QImage());
    updateTextureMenus();
    surface().clearBackground();
    surface().update();
    showShape(false);
    setWindowTitle(BaseTitle());
}

void Form1::TileBackground() {
    if (FileList().fileName().empty()) {
        showShape(false);
        return;
    }
    // Copies of the tile start at the client's top-left corner, so no more of
    // a tile than the client's size is ever on screen.
    const QSize client = surface().deviceSize();
    showZoomedView(client.expandedTo({1, 1}));
    // Tiles are laid in device pixels, the texture at its true resolution on
    // any screen; the frame around the preview is placed in the window's units.
    tileWidth_ = ToInt16(picImage().deviceSize().width());
    tileHeight_ = ToInt16(picImage().deviceSize().height());
    if (tileWidth_ < 2) {
        // No tiles: those drawn before stay, as pixels, not as the tiles of a
        // picture the preview no longer shows.
        surface().keepAsPixels();
        picImage().refresh(client);
        updateStatusBar();
        return;
    }
    // The surface lets go of the preview's last backing image first, so the
    // preview draws its new one over the same pages.
    surface().clearBackground();
    picImage().refresh(client);
    showShape(false);
    const TilePlan plan = MakeTilePlan(tileWidth_, tileHeight_, static_cast<float>(client.width()),
                                       static_cast<float>(client.height()));
    DrawTilePlan(surface(), picImage().backingImage(), plan);
    surface().refresh();
    const FrameSize frame = MakeFrameSize(tileWidth_, tileHeight_, devicePixelRatio());
    Shape1().width = frame.width;
    Shape1().height = frame.height;
    showShape(true);
}

void Form1::mn_End_Click() { EndProgram(); }

Form1::ListedFile Form1::selectedEntry() const {
    return {fileList_->path(), fileList_->fileName(), fileList_->changeCount()};
}

void Form1::focusFileList() {
    if (!followingOthers_) FileList().setFocus(Qt::OtherFocusReason);
}

void Form1::showShape(bool visible) {
    Shape1().visible = visible;
    surface().update();
    updateStatusBar();
}

}  // namespace viewer
