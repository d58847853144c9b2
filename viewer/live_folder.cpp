// The live folder and drives: what other programs add, rename, rewrite or
// remove in the shown folder shows up by itself, and so do drives mounted
// and unmounted, without the view ever showing a file other than the
// selected one.
#include <QScopedValueRollback>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

}  // namespace

void Form1::watchShownFolder() {
    folderWatch_->watch(FileList().path(), FileList().modifiedWhenRead());
}

void Form1::FolderWatch_Change(platform::FolderChange change) {
    platform::Guarded(tr("Following the folder"), [&] {
        const QScopedValueRollback following(followingOthers_, true);
        if (change.folderGone) {
            moveToNearestFolder();
            return;
        }
        const std::string shown = FileList().fileName();
        try {
            if (change.relisted) {
                DirList().relist(std::move(change.relisted->folders));
                FileList().relist(std::move(change.relisted->files));
            }
            updateListsBy(change.touched);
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

void Form1::CatchUpWithFolder(const std::string& name) {
    if (folderWatch_->followsEveryChange()) {
        std::set<std::string> names = folderWatch_->takeTouched();
        names.insert(name);
        updateListsBy(names);
    } else {
        FileList().refresh();
    }
    seamSorting_->listRead();
}

void Form1::updateListsBy(const std::set<std::string>& names) {
    if (names.empty()) return;
    const std::vector<platform::EntryNow> entries =
        platform::LookUpEntries(FileList().path(), names);
    DirList().update(entries);
    FileList().update(entries);
}

void Form1::followShownFile(const platform::FolderChange& change, const std::string& shown) {
    platform::FileListBox& list = FileList();
    if (list.fileName() == shown) {
        // Still listed: shown again only when its content may have changed.
        if (change.relisted || change.written.count(shown) > 0) FileList_Click();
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
    // Gone: as after Del, the entry before where it was; nothing left clears the view.
    if (list.listCount() == 0) {
        ResetView();
        return;
    }
    list.setListIndex(std::clamp(list.placeOf(shown) - 1, 0, list.listCount() - 1));
    FileList_Click();
}

void Form1::MountWatch_Change() {
    platform::Guarded(tr("Following the drives"), [this] {
        const QScopedValueRollback following(followingOthers_, true);
        DriveList().reloadDrives();
        // Unmounted, or another file system mounted over it: the shown folder
        // is no longer the one read.
        if (!folderWatch_->followMounts())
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
