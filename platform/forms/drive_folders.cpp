#include "platform/forms/drive_folders.h"

#include <unistd.h>

#include <memory>

#include "platform/core/mount_table.h"

namespace platform {
namespace {

BytePath WorkingFolder() {
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    return cwd ? BytePath(cwd.get()) : BytePath();
}

}  // namespace

BytePath DriveFolders::currentFolder(const BytePath& drive) const {
    if (const auto found = folders_.find(drive); found != folders_.end()) return found->second;
    const BytePath cwd = WorkingFolder();
    if (!cwd.empty() && IsAtOrBelow(cwd, drive)) {
        // The working folder belongs to this drive only if no deeper mount holds it.
        if (DriveOfPath(ReadMountTable(), cwd) == drive) return cwd;
    }
    return drive;
}

void DriveFolders::remember(const BytePath& drive, const BytePath& folder) {
    folders_[drive] = folder;
}

}  // namespace platform
