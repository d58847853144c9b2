#pragma once

#include <QAction>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/dir_list_box.h"
#include "platform/forms/drive_list_box.h"
#include "platform/forms/file_list_box.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/picture/shared/decoded_texture.h"
#include "viewer/channel_view.h"
#include "viewer/seam_score_cache.h"
#include "viewer/seam_sorting.h"
#include "viewer/view_status_bar.h"

namespace platform {
struct FolderChange;
class FolderWatch;
class MountWatch;
}  // namespace platform

namespace viewer {

// The main window: the navigation column on the left (drive, folder, file
// list, file type), the framed preview of the shown texture, and the texture
// tiled over the whole window background.
class Form1 : public platform::Form {
    Q_OBJECT
  public:
    // The program starts browsing in `argument`, a folder or a file given on
    // the command line; without one, or when it can't be opened (the user is
    // told why), in `startFolder`.
    explicit Form1(platform::BytePath startFolder,
                   std::optional<platform::BytePath> argument = std::nullopt,
                   QWidget* parent = nullptr);
    ~Form1() override;

    platform::DriveListBox& DriveList() { return *driveList_; }
    platform::DirListBox& DirList() { return *dirList_; }
    platform::FileListBox& FileList() { return *fileList_; }
    platform::ComboBox& PatternCombo() { return *patternCombo_; }
    platform::PictureBox& picImage() { return *picImage_; }
    platform::Shape& Shape1() { return surface().shape(); }
    QAction& mn_Kill() { return *mnKill_; }
    QAction& mn_Undo() { return *mnUndo_; }
    QAction& mn_Info() { return *mnInfo_; }
    QAction& mn_ZoomIn() { return *mnZoomIn_; }
    QAction& mn_ZoomOut() { return *mnZoomOut_; }
    QAction& mn_ActualSize() { return *mnActualSize_; }
    QAction& mn_OffsetByHalf() { return *mnOffsetByHalf_; }
    QAction& mn_StatusBar() { return *mnStatusBar_; }
    QAction& mn_Channel(Channel channel) { return *mnChannels_[static_cast<std::size_t>(channel)]; }
    QAction& mn_Checkerboard() { return *mnCheckerboard_; }
    QAction& mn_NextLevel() { return *mnNextLevel_; }
    QAction& mn_PreviousLevel() { return *mnPreviousLevel_; }
    QAction& mn_TopLevel() { return *mnTopLevel_; }
    QAction& mn_NextLayer() { return *mnNextLayer_; }
    QAction& mn_PreviousLayer() { return *mnPreviousLayer_; }
    QAction& mn_Brighter() { return *mnBrighter_; }
    QAction& mn_Darker() { return *mnDarker_; }
    QAction& mn_ResetExposure() { return *mnResetExposure_; }
    QAction& mn_SortBySeams() { return *mnSortBySeams_; }
    ViewStatusBar& StatusBar() { return *statusBar_; }
    // The zoom is 2^ZoomStep(); it stays while stepping through files.
    int ZoomStep() const { return zoomStep_; }
    // What the shown file holds: every image, with the directory of its
    // levels and layers (null when no file is shown).
    const platform::picture::DecodedTexture& ShownTexture() const { return texture_; }
    // The mip level and layer of the shown file that the window shows, and
    // how it shows them.
    int ShownLevel() const { return level_; }
    int ShownLayer() const { return layer_; }
    Channel ShownChannel() const { return channel_; }
    bool ShownOverCheckerboard() const { return overCheckerboard_; }
    // The exposure linear light is shown at, in stops (EV).
    int ShownExposure() const { return exposureStops_; }

    // The tile in device pixels: the texture's own size at 100 %, whatever
    // the screen's device pixel ratio.
    int16_t TileWidth() const { return tileWidth_; }
    int16_t TileHeight() const { return tileHeight_; }

    // Handlers of the window and its controls.
    void Form_Load();
    void Form_Resize();
    void DriveList_Change();
    void DirList_Change();
    void PatternCombo_Click();
    // Shows the selected file; the Delete command runs it too.
    void FileList_Click();
    void mn_End_Click();
    void mn_ZoomIn_Click();
    void mn_ZoomOut_Click();
    void mn_ActualSize_Click();
    void mn_OffsetByHalf_Click();
    void mn_StatusBar_Click();
    void mn_Channel_Click(Channel channel);
    void mn_Checkerboard_Click();
    void mn_Level_Click(int step);
    void mn_TopLevel_Click();
    void mn_Layer_Click(int step);
    void mn_Exposure_Click(int stops);
    void mn_ResetExposure_Click();
    void mn_SortBySeams_Click();
    // The pointer over the window's client area, in its units, and off it.
    void Form_MouseMove(QPointF position);
    void Form_MouseLeave();

    // The Delete, Undo Delete and Info commands come from their own parts of
    // the program.
    std::function<void()> onDeleteCommand;
    std::function<void()> onUndoCommand;
    std::function<void()> onInfoCommand;

    // Moves to the folder of `path` (a full path) and shows that file as a
    // click does, choosing the first filter that lists it when the chosen one
    // doesn't; a file no filter lists leaves its folder shown, nothing selected.
    void ShowFile(const platform::BytePath& path);
    // ShowFile without the click: true when the file is now selected.
    bool SelectFile(const platform::BytePath& path);

    // Brings the lists up to date after the program itself changed `name`
    // in the shown folder (sent it to the trash, put it back): by that name
    // and those the folder watch has seen change meanwhile, so they show what
    // reading the folder again would; where the watch can't follow every
    // change, by reading it again, which leaves nothing selected. Otherwise
    // the selection stays on its name while that is listed. Fails
    // (platform::Failure) when the folder can no longer be read.
    void CatchUpWithFolder(const std::string& name);

    // Measures the preview, tiles it over the window and frames the preview
    // (public for the benchmark that times it alone).
    void TileBackground();

  protected:
    void Load() override { Form_Load(); }
    void Resize() override { Form_Resize(); }

  private:
    // Clears the view when no file is selected.
    void ResetView();
    // The file list's selected entry as one reading of the folder names it.
    struct ListedFile {
        platform::BytePath folder;
        std::string name;
        int changeCount = 0;
        bool operator==(const ListedFile&) const = default;
    };
    ListedFile selectedEntry() const;
    // The failure path of a click that `started` showing a file: beep and
    // failure title, unless another file is selected by now (then false).
    bool showLoadFailure(const std::optional<ListedFile>& started);
    // Notes how the selection moved since the last click: its direction,
    // and whether it is part of a burst of steps.
    void noteSelectionStep();
    // The click's work for the selection as it is now.
    void showSelection();
    // The files to decode ahead around the selected entry, most wanted first.
    std::vector<platform::BytePath> neighboursAhead();
    // A folder or filter change: no load or decoding ahead is wanted any more.
    void dropPictureWork();

    void createControls();
    void createMenus();
    void showShape(bool visible);
    void createViewMenu();
    void setZoomStep(int step);
    bool fitsAtZoom(int step);
    // Gives the preview the view of its picture at the zoom and offset, the
    // top-left `visible` part of it.
    void showZoomedView(QSize visible);
    void updateStatusBar();
    // The shown texture's format, level, face or layer, for the status bar.
    void addTextureFacts(ViewStatusBar::Facts& facts) const;
    // The texel under the pointer at `position` of the client area, as the
    // status bar says it; empty where no texture is shown.
    QString texelTextAt(QPointF position);
    void createTextureMenus(QMenu* viewMenu);
    // Shows the newly loaded file's texture from its top level and first layer.
    void showTexture(platform::picture::DecodedTexture texture);
    // Gives the preview the chosen channel of the chosen image, and tiles it.
    void showChosenImage();
    void updateTextureMenus();

    // False, the user told why, when `argument` can't be opened. A file is
    // selected, and shown once the window is on screen.
    bool openArgument(const platform::BytePath& argument);
    // Shows the selected file as a click would, once the window has painted,
    // unless the user has moved on meanwhile.
    void showSelectionWhenPainted();
    // Where the keyboard goes after start-up and after the user chose a
    // drive, folder or filter: Down, Home and Del work from the first key.
    // Changes that follow other programs leave the focus where it is.
    void focusFileList();
    // The live folder and drives: other programs' changes to the shown
    // folder, and file systems mounted or unmounted.
    void watchShownFolder();
    void FolderWatch_Change(platform::FolderChange change);
    // Updates the directory and file lists by the entries of `names`.
    void updateListsBy(const std::set<std::string>& names);
    void followShownFile(const platform::FolderChange& change, const std::string& shown);
    void MountWatch_Change();
    void moveToNearestFolder();

    platform::BytePath startFolder_;
    std::optional<platform::BytePath> argument_;
    std::unique_ptr<platform::FolderWatch> folderWatch_;
    std::unique_ptr<platform::MountWatch> mountWatch_;
    // Set while the window follows other programs' changes to folders and drives.
    bool followingOthers_ = false;
    // Whether the user has been told this run why the decoder can't start.
    bool toldDecoderUnavailable_ = false;
    // Owned by the window's surface, as Qt children.
    platform::DriveListBox* driveList_ = nullptr;
    platform::DirListBox* dirList_ = nullptr;
    platform::FileListBox* fileList_ = nullptr;
    platform::ComboBox* patternCombo_ = nullptr;
    platform::PictureBox* picImage_ = nullptr;
    QAction* mnKill_ = nullptr;
    QAction* mnUndo_ = nullptr;
    QAction* mnInfo_ = nullptr;
    QAction* mnZoomIn_ = nullptr;
    QAction* mnZoomOut_ = nullptr;
    QAction* mnActualSize_ = nullptr;
    QAction* mnOffsetByHalf_ = nullptr;
    QAction* mnStatusBar_ = nullptr;
    std::array<QAction*, 5> mnChannels_{};
    QAction* mnCheckerboard_ = nullptr;
    QAction* mnNextLevel_ = nullptr;
    QAction* mnPreviousLevel_ = nullptr;
    QAction* mnTopLevel_ = nullptr;
    QAction* mnNextLayer_ = nullptr;
    QAction* mnPreviousLayer_ = nullptr;
    QAction* mnBrighter_ = nullptr;
    QAction* mnDarker_ = nullptr;
    QAction* mnResetExposure_ = nullptr;
    QAction* mnSortBySeams_ = nullptr;
    ViewStatusBar* statusBar_ = nullptr;  // owned by the window

    // Set while a click shows the selection; a click meanwhile only marks a
    // newer selection for it to show next.
    bool showingSelection_ = false;
    bool newerSelection_ = false;
    int lastSelectedIndex_ = -1;
    int lastStep_ = 1;
    std::chrono::steady_clock::time_point lastSelectedAt_;
    bool inBurst_ = false;
    int16_t tileWidth_ = 0;
    int16_t tileHeight_ = 0;
    int zoomStep_ = 0;
    bool offsetByHalf_ = false;
    // The shown file as it holds it, and what of it the window shows: the
    // channel and the exposure stay for the run, as when comparing the
    // pictures of a folder under one light; level and layer are chosen per
    // file.
    platform::picture::DecodedTexture texture_;
    Channel channel_ = Channel::kColour;
    bool overCheckerboard_ = false;
    int exposureStops_ = 0;
    int level_ = 0;
    int layer_ = 0;
    // Where the pointer is over the client area, while it is.
    std::optional<QPointF> pointer_;
    SeamScoreCache seams_;
    std::unique_ptr<SeamSorting> seamSorting_;  // once the file list is there
};

}  // namespace viewer
