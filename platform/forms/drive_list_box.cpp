/*
 * Fills a combo box from the mount table and keeps the choice as an index into the sorted mount
 * points, which match the box's entries row for row. The table is read again before each popup and
 * each path lookup, so the chosen index is then found anew by its mount point. User picks and
 * setDrive both end in chooseIndex, which raises onChange when the index differs; followPath moves
 * the choice silently.
 */
#include "platform/forms/drive_list_box.h"

#include <algorithm>

#include "platform/core/failure.h"
#include "platform/core/mount_table.h"
#include "platform/forms/event_guard.h"

namespace platform {

DriveListBox::DriveListBox(QWidget* parent) : FocusWheelComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this,
            [this](int index) { Guarded(tr("Changing the drive"), [&] { chooseIndex(index); }); });
    readDrives();
}

void DriveListBox::readDrives() {
    std::vector<BytePath> drives;
    for (const MountEntry& mount : ReadMountTable())
        if (!IsPseudoFileSystem(mount)) drives.push_back(mount.mountPoint);
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    if (std::find(drives.begin(), drives.end(), "/") == drives.end())
        drives.insert(drives.begin(), "/");
    // Taken before drives_ is replaced, since chosen_ indexes the old list; a drive no longer
    // mounted ends as -1, nothing chosen.
    const BytePath current = chosen_ >= 0 ? drives_[static_cast<size_t>(chosen_)] : BytePath();
    drives_ = std::move(drives);
    QSignalBlocker blocker(this);
    clear();
    for (const BytePath& drive : drives_) addItem(DisplayText(drive));
    const auto found = std::find(drives_.begin(), drives_.end(), current);
    chosen_ = found == drives_.end() ? -1 : static_cast<int>(found - drives_.begin());
    setCurrentIndex(chosen_);
}

void DriveListBox::reloadDrives() { readDrives(); }

void DriveListBox::showPopup() {
    // Drives come and go (a stick plugged in); read them when the user looks.
    Guarded(tr("Reading the drives"), [this] { reloadDrives(); });
    QComboBox::showPopup();
}

BytePath DriveListBox::drive() const {
    return chosen_ >= 0 ? drives_[static_cast<size_t>(chosen_)] : BytePath();
}

int DriveListBox::indexOfDriveFor(const BytePath& path) {
    // A file system mounted since the last look must not pass for the one below it.
    readDrives();
    // With "/" and "/mnt/usb" mounted, "/mnt/usb/a" gives the row of "/mnt/usb", not that of "/".
    return static_cast<int>(IndexOfInnermostFolder(
        drives_, path, [](const BytePath& drive) -> std::string_view { return drive; }));
}

void DriveListBox::setDrive(const BytePath& path) {
    const int index = indexOfDriveFor(path);
    if (index < 0) throw Failure("No drive holds \"" + path + "\"");
    chooseIndex(index);
}

void DriveListBox::followPath(const BytePath& path) {
    const int index = indexOfDriveFor(path);
    if (index < 0) return;
    chosen_ = index;
    QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

void DriveListBox::chooseIndex(int index) {
    {
        QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    if (index == chosen_) return;
    // Set before onChange runs, so that drive() called from the handler already gives the new
    // mount point.
    chosen_ = index;
    if (onChange) onChange();
}

}  // namespace platform
