// The live folder and drives: what other programs add, rename, rewrite or
// remove in the shown folder shows up by itself, and so do drives mounted
// and unmounted, without the view ever showing a file other than the
// selected one.
#include <sys/stat.h>

#include <QScopedValueRollback>
#include <algorithm>

#include "platform/core/failure.h"
#include "platform/core/mount_watch.h"
#include "platform/forms/event_guard.h"
#include "platform/fs/folder_listing.h"
#include "platform/fs/folder_watch.h"
#include "viewer/form1.h"

namespace viewer {
namespace {

platform::BytePath ParentFolder(const platform::BytePath& folder) {
    return folder.substr(0, std::max<size_t>(folder.rfind('/'), 1));
}

// The entry Del would show after `gone` left the list: the one before where it was.
int EntryBefore(const platform::FileListBox& list, const std::string& gone) {
    const auto& names = list.listedNames();
    const auto place = std::lower_bound(names.begin(), names.end(), gone, platform::NaturalLess);
    const int before = static_cast<int>(place - names.begin()) - 1;
    return std::clamp(before, 0, list.listCount() - 1);
}

}  // namespace

void Form1::watchShownFolder() {
    folderWatch_->watch(FileList().path());
    struct stat info {};
    const bool found = stat(FileList().path().c_str(), &info) == 0;
    shownFolderDevice_ = found ? info.st_dev : 0;
    shownFolderInode_ = found ? info.st_ino : 0;
}

void Form1::FolderWatch_Change(const platform::FolderChange& change) {
    platform::Guarded(tr("Following the folder"), [&] {
        const QScopedValueRollback following(followingOthers_, true);
        if (change.folderGone) {
            moveToNearestFolder();
            return;
        }
        const std::string shown = FileList().fileName();
        try {
            if (change.subfolders || change.overflowed) DirList().setPath(DirList().path());
            if (change.entries || change.overflowed) FileList().readAgain();
            seamSorting_->listRead(
                std::vector<std::string>(change.written.begin(), change.written.end()));
        } catch (const platform::Failure&) {
            // The folder can no longer be read (its permissions changed).
            moveToNearestFolder();
            return;
        }
        if (!shown.empty()) followShownFile(change, shown);
    });
}

void Form1::followShownFile(const platform::FolderChange& change, const std::string& shown) {
    platform::FileListBox& list = FileList();
    if (list.fileName() == shown) {
        // Still listed: shown again only when its content may have changed.
        if (change.overflowed || change.written.count(shown) > 0) FileList_Click();
        return;
    }
    // Renamed: the selection follows the file to its new name, and the title with it.
    if (const auto renamed = change.renamed.find(shown); renamed != change.renamed.end()) {
        if (const int index = list.indexOf(renamed->second); index >= 0) {
            list.setListIndex(index);
            FileList_Click();
            return;
        }
    }
    // Gone: as after Del, the entry before it; nothing left clears the view.
    if (list.listCount() == 0) {
        ResetView();
        return;
    }
    list.setListIndex(EntryBefore(list, shown));
    FileList_Click();
}

void Form1::MountWatch_Change() {
    platform::Guarded(tr("Following the drives"), [this] {
        const QScopedValueRollback following(followingOthers_, true);
        DriveList().reloadDrives();
        // Unmounted, or another file system mounted over it: the shown folder
        // is no longer the one read.
        struct stat info {};
        if (stat(DirList().path().c_str(), &info) != 0 || info.st_dev != shownFolderDevice_ ||
            info.st_ino != shownFolderInode_)
            moveToNearestFolder();
        else if (DriveList().drive().empty())
            DriveList().setDrive(DirList().path());
    });
}

void Form1::moveToNearestFolder() {
    DriveList().reloadDrives();
    const platform::BytePath before = DirList().path();
    platform::BytePath folder = before;
    for (;;) {
        try {
            DirList().setPath(folder);
            break;
        } catch (const platform::Failure&) {
            if (folder == "/") throw;
            folder = ParentFolder(folder);
        }
    }
    // The same path may now name another folder: read it as a new one.
    if (folder == before) DirList_Change();
    DriveList().setDrive(folder);
}

}  // namespace viewer
