#include "deletion/undo_command.h"

#include <string>
#include <utility>

#include "platform/trash/trash_restore.h"
#include "viewer/form1.h"

namespace deletion {

void UndoLastDelete(viewer::Form1& form, TrashedFiles& trashed) {
    if (trashed.empty()) return;
    const platform::TrashEntry entry = std::move(trashed.back());
    trashed.pop_back();
    form.mn_Undo().setEnabled(!trashed.empty());
    platform::RestoreFromTrash(entry);
    form.ShowFile(entry.originalPath);
}

}  // namespace deletion
