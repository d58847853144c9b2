#include "deletion/undo_command.h"

#include <string>
#include <utility>

#include "platform/trash/trash_restore.h"

namespace deletion {

void UndoLastDelete(FileView& view, TrashedFiles& trashed) {
    if (trashed.empty()) return;
    const platform::TrashEntry entry = std::move(trashed.back());
    trashed.pop_back();
    view.EnableUndo(!trashed.empty());
    platform::RestoreFromTrash(entry);
    view.ShowFile(entry.originalPath);
}

}  // namespace deletion
