#pragma once

#include <QListWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/forms/drive_folders.h"
#include "platform/fs/folder_listing.h"

namespace platform {

// Directory list: the folders along the current path from "/" down (mounts
// nest in one tree, so the way up never ends at a drive's root), then the
// subfolders of the current folder (hidden ones left out), sorted without
// regard to case. Activating an entry (double click, Enter) moves there.
// Moving onto another file system first asks it, in the background, whether
// it answers: a dead network share fails after a few seconds instead of
// freezing the program.
class DirListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit DirListBox(QWidget* parent = nullptr);

    BytePath path() const { return path_; }
    // Moves to `path`; a folder that can't be read fails (platform::Failure)
    // and leaves the list as it was. A change raises onChange, nested.
    void setPath(const BytePath& path);
    // Moves to `folder`, or when it can't be read to the nearest folder above
    // it that can, up to `top`, whose failure reaches the caller.
    void setNearestPath(const BytePath& folder, const BytePath& top = "/");
    // Moves to the current folder of a drive (its mount point), or the
    // nearest folder above it still there; fails when that drive can't be read.
    void setDrive(const BytePath& drive);
    // While onChange runs for a move: the folder as read for this list, its
    // files for the file list to take instead of reading the folder again.
    std::optional<FolderEntries> takeEntriesRead() {
        return std::exchange(entriesRead_, std::nullopt);
    }

    // Following other programs' changes without reading the whole folder
    // again: each of `entries` is listed as a subfolder when it is a folder,
    // and no longer listed otherwise.
    void update(const std::vector<EntryNow>& entries);
    // Lists the subfolders as read afresh.
    void relist(std::vector<std::string> subfolders);

    std::function<void()> onChange;

  private:
    void showFolder(const BytePath& path, std::vector<std::string> subfolders);
    void addSubfolder(int row, const BytePath& folder, std::string_view name);
    // The subfolder rows follow the folder's own row, in NaturalLess's order.
    int firstSubfolderRow() const { return currentFolderRow_ + 1; }
    std::string subfolderName(int row) const;
    // The row where subfolder `name` stands, or would stand were it listed.
    int placeOf(std::string_view name) const;
    // Fails unless the file system of `folder` answers, when it is not the one
    // shown or the one that has just answered.
    void awaitAnswerFrom(const BytePath& folder);
    void activate(QListWidgetItem* item);

    BytePath path_;
    // The mount point of the folder last asked, when it answered: choosing a
    // drive asks it, and the folder then shown on it need not be asked again.
    BytePath answeredMount_;
    int currentFolderRow_ = -1;
    DriveFolders driveFolders_;
    std::optional<FolderEntries> entriesRead_;
};

}  // namespace platform
