#pragma once

#include "deletion/file_view.h"
#include "deletion/trashed_files.h"

namespace deletion {

// The Undo Delete command (Ctrl+Z): the newest of `trashed`
// goes back to its original path and is shown there as a click shows it,
// changing drive, folder and, when the file type chosen hides it, the filter.
// The entry leaves the list whatever happens; when it can't go back, nothing
// moves and platform::Failure says why. The command is disabled once the
// list is empty.
void UndoLastDelete(FileView& view, TrashedFiles& trashed);

}  // namespace deletion
