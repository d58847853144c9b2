#include "deletion/delete_command.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "deletion/module1.h"
#include "deletion/undo_command.h"
#include "platform/core/failure.h"
#include "platform/trash/trash.h"
#include "viewer/form1.h"
#include "viewer/rules/selected_file_path.h"

namespace deletion {

void DeleteSelectedFile(viewer::Form1& form, TrashedFiles& trashed) {
    platform::FileListBox& files = form.FileList();
    if (files.fileName().empty()) return;
    const std::string path = viewer::SelectedFilePath(files.path(), files.fileName());
    const int32_t old = files.listIndex();
    int16_t recycle = -1;  // true
    // A file the trash did not take stays listed; the trash has told the user.
    RecycleFile(path, recycle);
    if (std::optional<platform::TrashEntry> entry = platform::TakeLastTrashEntry()) {
        trashed.push_back(std::move(*entry));
        form.mn_Undo().setEnabled(true);
    }
    int32_t index = old - 1;
    ClampIndex(index, 0, files.listCount());
    try {
        files.refresh();
    } catch (const platform::Failure&) {
        // The folder itself went away meanwhile (removed, unmounted), and the
        // trash has said why the file stayed: no second word, the nearest
        // folder above that is still there instead of a stale list.
        form.DirList().setNearestPath(files.path());
        return;
    }
    // Other programs may have removed files meanwhile: the entry before the
    // trashed one can then lie past the end of the list read again.
    ClampIndex(index, 0, files.listCount() - 1);
    if (files.listCount() > 0) files.setListIndex(index);
    form.FileList_Click();
}

void InstallDeleteCommand(viewer::Form1& form) {
    const auto trashed = std::make_shared<TrashedFiles>();
    form.onDeleteCommand = [&form, trashed] { DeleteSelectedFile(form, *trashed); };
    form.onUndoCommand = [&form, trashed] { UndoLastDelete(form, *trashed); };
}

}  // namespace deletion
