#pragma once

#include <functional>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/forms/focus_wheel_combo_box.h"

namespace platform {

// Drive selector: the mounted file systems that hold files, one entry per
// mount point, as the mount table names them; none is touched until chosen,
// so a dead network share costs nothing here. The drive of a path is the
// mount with the longest prefix.
class DriveListBox : public FocusWheelComboBox {
    Q_OBJECT
  public:
    explicit DriveListBox(QWidget* parent = nullptr);

    // Mount point of the chosen drive.
    BytePath drive() const;
    // Chooses the drive holding `path`. A change raises onChange, nested,
    // whose failures reach the caller.
    void setDrive(const BytePath& path);
    // Shows the drive holding `path` as chosen without raising onChange: the
    // folder list has moved across a mount point by itself.
    void followPath(const BytePath& path);

    std::function<void()> onChange;

    // Reads the mounted drives again (one was mounted or unmounted). The
    // chosen drive stays chosen while it is mounted; nothing is raised.
    void reloadDrives();

  protected:
    void showPopup() override;

  private:
    void readDrives();
    int indexOfDriveFor(const BytePath& path);
    void chooseIndex(int index);

    std::vector<BytePath> drives_;
    int chosen_ = -1;
};

}  // namespace platform
