#include "deletion/undo_command.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/fs/folder_listing.h"
#include "platform/trash/trash_restore.h"
#include "viewer/form1.h"
#include "viewer/rules/filters.h"

namespace deletion {
namespace {

bool FilterLists(int filter, const std::string& name) {
    const QString pattern = viewer::PatternFromLabel(viewer::FilterLabels()[filter]);
    return platform::FileMasks(platform::FromDisplayText(pattern)).matches(name);
}

// The filter entry to list `name` under when the chosen one does not: the
// default entry when it lists the name, else the first that does, -1 for none.
int FilterListing(const std::string& name) {
    if (FilterLists(viewer::kDefaultFilterIndex, name)) return viewer::kDefaultFilterIndex;
    for (int filter = 0; filter < static_cast<int>(viewer::FilterLabels().size()); ++filter)
        if (FilterLists(filter, name)) return filter;
    return -1;
}

// Compared as file-system objects: the list may show the folder through a symlink.
bool SameFolder(const platform::BytePath& a, const platform::BytePath& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void ShowRestoredFile(viewer::Form1& form, const platform::BytePath& path) {
    const platform::BytePath folder = platform::ParentFolder(path);
    const std::string name(platform::FileNameOf(path));
    if (SameFolder(form.FileList().path(), folder)) {
        form.FileList().refresh();
    } else {
        form.DriveList().setDrive(folder);
        form.DirList().setPath(folder);
    }
    int index = form.FileList().indexOf(name);
    if (index < 0) {
        const int filter = FilterListing(name);
        if (filter < 0) return;
        form.PatternCombo().setListIndex(filter);
        index = form.FileList().indexOf(name);
        if (index < 0) return;
    }
    form.FileList().setListIndex(index);
    form.FileList_Click();
}

}  // namespace

void UndoLastDelete(viewer::Form1& form, TrashedFiles& trashed) {
    if (trashed.empty()) return;
    const platform::TrashEntry entry = std::move(trashed.back());
    trashed.pop_back();
    form.mn_Undo().setEnabled(!trashed.empty());
    platform::RestoreFromTrash(entry);
    ShowRestoredFile(form, entry.originalPath);
}

}  // namespace deletion
