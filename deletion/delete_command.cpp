#include "deletion/delete_command.h"

#include <cstdint>
#include <string>
#include <utility>

#include "deletion/recycle_file.h"
#include "platform/core/failure.h"
#include "platform/forms/dir_list_box.h"
#include "platform/forms/file_list_box.h"
#include "viewer/rules/selected_file_path.h"

namespace deletion {

void DeleteSelectedFile(FileView& view, TrashedFiles& trashed,
                        const platform::FailureReport& reportFailures) {
    platform::FileListBox& files = view.FileList();
    const std::string name = files.fileName();
    if (name.empty()) return;
    const std::string path = viewer::SelectedFilePath(files.path(), name);
    const int32_t old = files.listIndex();
    // A file the trash did not take stays listed; the trash has told the user.
    platform::FileOperationResult result = RecycleFile(path, true, reportFailures);
    if (!result.trashed.empty()) {
        for (platform::TrashEntry& entry : result.trashed) trashed.push_back(std::move(entry));
        view.EnableUndo(true);
    }
    int32_t index = old - 1;
    ClampIndex(index, 0, files.listCount());
    try {
        // The list as reading the folder again would give it, at the cost of
        // the names changed.
        view.CatchUpWithFolder(name);
    } catch (const platform::Failure&) {
        // The folder itself went away meanwhile (removed, unmounted), and the
        // trash has said why the file stayed: no second word, the nearest
        // folder above that is still there instead of a stale list.
        view.DirList().setNearestPath(files.path());
        return;
    }
    // Other programs may have removed files meanwhile: the entry before the
    // trashed one can then lie past the end of the list.
    ClampIndex(index, 0, files.listCount() - 1);
    if (files.listCount() > 0) files.setListIndex(index);
    view.FileList_Click();
}

}  // namespace deletion
