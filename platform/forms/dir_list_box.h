#pragma once

#include <QListWidget>
#include <functional>

#include "platform/core/byte_path.h"
#include "platform/forms/drive_folders.h"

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

    std::function<void()> onChange;

  private:
    void showFolder(const BytePath& path, const std::vector<std::string>& subfolders);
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
};

}  // namespace platform
