#pragma once

#include <QListWidget>
#include <functional>

#include "platform/core/byte_path.h"

namespace platform {

// Directory list: the folders along the current path from its drive's root
// down, then the subfolders of the current folder (hidden ones left out),
// sorted without regard to case. Activating an entry (double click, Enter)
// moves there.
class DirListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit DirListBox(QWidget* parent = nullptr);

    BytePath path() const { return path_; }
    // Moves to `path`; a folder that can't be read fails (platform::Failure)
    // and leaves the list as it was. A change raises onChange, nested.
    void setPath(const BytePath& path);
    // Moves to the current folder of a drive (its mount point); fails when
    // that drive can't be read.
    void setDrive(const BytePath& drive);

    std::function<void()> onChange;

    // The drive whose root the list starts from; the owner keeps it in step.
    std::function<BytePath(const BytePath& path)> driveOf;

  private:
    void show(const BytePath& drive, const BytePath& path,
              const std::vector<std::string>& subfolders);
    void activate(QListWidgetItem* item);

    BytePath path_;
    int currentFolderRow_ = -1;
};

}  // namespace platform
